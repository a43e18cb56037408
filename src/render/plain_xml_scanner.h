#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace glimra {

// A quick reader for XML in the plain form the application writes its own cut SVGs in, so
// that a sheet's megabytes of path data need not go through a general XML reader.
//
// The plain form: ASCII text without tabs, carriage returns, control characters or '&'; an
// optional leading declaration exactly as the application writes it; elements whose names
// and attribute names are letters, digits, '_', '-' and '.' (no namespace prefixes); quoted
// attribute values without '<' or line breaks; and only spaces and line breaks between
// tags. Everything the scanner accepts is well-formed XML.
namespace PlainXml {

struct Attribute {
  std::string_view name;
  std::string_view value;
};

using StartTagVisitor =
    std::function<void(std::string_view name, const std::vector<Attribute>& attributes)>;

// Calls `visit` for each start tag, in document order, and returns true when the whole text
// is well-formed XML in the plain form. Returns false at the first thing outside that form,
// which may still be well-formed XML (a comment, an entity, text, a namespace prefix) or
// may not: a general XML reader then has to read the text instead, and whatever was
// visited is to be discarded.
bool scan(std::string_view text, const StartTagVisitor& visit);

}  // namespace PlainXml
}  // namespace glimra

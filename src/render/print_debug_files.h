#pragma once

#include <string>
#include <string_view>

namespace glimra {

// The base of the print debug files' names ("-print.jpg", "-cut.svg", ...): the document
// title with every character a file system or shell may trip over ("/", ":", "\", "?",
// "%", "*", "|", the double quotation mark, "<" and ">") replaced by "-"; "Glimra" when
// nothing is left.
std::string sanitizedFileBaseName(std::string_view title);

}  // namespace glimra

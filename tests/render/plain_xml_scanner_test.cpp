/*
 * Holds a quick XML scanner against Qt's general reader. Both are made to write the start tags
 * they see in one common form, and whenever the scanner accepts a text, Qt must find it
 * well-formed and yield the same tags. The comparison runs one way: the scanner may refuse good
 * XML, but must not accept what Qt rejects.
 */
#include "render/plain_xml_scanner.h"

#include <gtest/gtest.h>
#include <QXmlStreamReader>
#include <string>

namespace glimra {
namespace {

// Start tags as "name a=1 b=2;", as either reader sees them.
std::string plainTags(std::string_view text, bool& accepted) {
  std::string tags;
  // Tags are collected while the scan is running, so after a refusal the text may hold those seen
  // before the trouble. It is worth comparing only when accepted is true.
  accepted = PlainXml::scan(text, [&](std::string_view name, const auto& attributes) {
    tags += name;
    for (const auto& a : attributes) tags += " " + std::string(a.name) + "=" + std::string(a.value);
    tags += ";";
  });
  return tags;
}

std::string qtTags(std::string_view text, bool& wellFormed) {
  QXmlStreamReader reader(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  // With namespace processing on, Qt would keep xmlns declarations out of the attributes, and the
  // two lists would differ for an ordinary svg element.
  reader.setNamespaceProcessing(false);
  std::string tags;
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    tags += reader.qualifiedName().toString().toStdString();
    for (const auto& a : reader.attributes()) {
      tags += " " + a.qualifiedName().toString().toStdString() + "=" +
              a.value().toString().toStdString();
    }
    tags += ";";
  }
  // An error also ends the loop above, so it takes this call to tell a finished document from a
  // broken one.
  wellFormed = !reader.hasError();
  return tags;
}

// Whatever the quick reader takes must be well-formed and read exactly as a general XML
// reader reads it; anything else it must leave to that reader.
TEST(PlainXml, TakesOnlyWellFormedPlainTextAndReadsItAsAnXmlReaderDoes) {
  struct Case {
    std::string text;
    // Whether the scanner must accept the text. A line break inside a value is among the refusals
    // because an XML reader turns it into a space, which a value taken as it stands would not
    // show.
    bool plain;
  };
  const std::vector<Case> cases{
      {R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" height="504pt">
<path d="M 1 2 C 3 4 5 6 7 8 Z" fill="none" stroke="#FF8800"/>
</svg>)",
       true},
      {"<svg><g id='a'><path d=\"M0 0\" stroke = 'x>\"y' /></g></svg >\n", true},
      {"\n <a/> \n", true},
      {"<a></a>", true},
      // Malformed: the general reader must be the one to say so.
      {"", false},
      {"<svg><path d='M0 0' stroke='#000'></svg>", false},
      {"<a></b>", false},
      {"<a>", false},
      {"<a/><b/>", false},
      {"<a b='1' b='2'/>", false},
      {"<a b='1'c='2'/>", false},
      {"<a b=1/>", false},
      {"<a b='1/>", false},
      {"<a b='<'/>", false},
      {"< a/>", false},
      {"</a>", false},
      {"<a/ >", false},
      {"<1a/>", false},
      {"<a/>text", false},
      // Well-formed but not plain.
      {"<a>text</a>", false},
      {"<a b='&amp;'/>", false},
      {"<a><!-- note --></a>", false},
      {"<?xml version='1.0'?><a/>", false},
      {"<!DOCTYPE a><a/>", false},
      {"<svg:a/>", false},
      {"<a b='x\ny'/>", false},
      {"<a\tb='1'/>", false},
      {"<a b='\xC3\xA9'/>", false},
      {"<a>\r\n</a>", false},
  };
  for (const auto& c : cases) {
    bool accepted = false, wellFormed = false;
    const std::string plain = plainTags(c.text, accepted);
    const std::string general = qtTags(c.text, wellFormed);
    EXPECT_EQ(accepted, c.plain) << c.text;
    if (accepted) {
      EXPECT_TRUE(wellFormed) << c.text;
      EXPECT_EQ(plain, general) << c.text;
    }
  }
}

TEST(PlainXml, LeavesDeepNestingToTheGeneralReader) {
  // Both texts are well-formed, so depth alone decides. The limit lies somewhere from 200 up to
  // 299 levels, and the test leaves open where.
  std::string deep, shallow;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  for (int i = 0; i < 200; ++i) shallow += "<a>";
  for (int i = 0; i < 200; ++i) shallow += "</a>";
  const auto visitNothing = [](std::string_view, const std::vector<PlainXml::Attribute>&) {};
  EXPECT_FALSE(PlainXml::scan(deep, visitNothing));
  EXPECT_TRUE(PlainXml::scan(shallow, visitNothing));
}

}  // namespace
}  // namespace glimra

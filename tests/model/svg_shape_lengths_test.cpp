#include "model/svg_shape_lengths.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

// Only the lengths of basic shapes written with a unit change, in place, to the number the cut
// reads; text and markup around them (characters beyond ASCII before them, a comment that
// looks like a shape) stay byte for byte, whatever order a tag writes its lengths in and
// whatever another attribute's value holds. A value written with a character reference is
// rewritten as what it reads as; a document that is not UTF-8 is left as it is.
TEST(SVGShapeLengths, RewritesShapeLengthsWithUnitsAsTheCutReadsThem) {
  const struct {
    const char* name;
    QByteArray document;
    QByteArray expected;
  } cases[] = {
      {"plain numbers", R"(<svg><rect x="1" width="2" height="3"/></svg>)",
       R"(<svg><rect x="1" width="2" height="3"/></svg>)"},
      {"units",
       "<svg><title>\xC3\x9C"
       "ber \xF0\x9F\x98\x80</title><!-- <rect x=\"1mm\"/> -->\n"
       R"(<rect x="10mm" y=" 5 " width="3pc" height="2in" rx="50%" fill="red"/>)"
       R"(<CIRCLE r='2in'></CIRCLE><line x2="1IN" stroke-width="1mm"/></svg>)",
       "<svg><title>\xC3\x9C"
       "ber \xF0\x9F\x98\x80</title><!-- <rect x=\"1mm\"/> -->\n"
       R"(<rect x="37.795275590551185" y=" 5 " width="48" height="192" rx="50" fill="red"/>)"
       R"(<CIRCLE r='192'></CIRCLE><line x2="96" stroke-width="1mm"/></svg>)"},
      {"lengths in another order",
       R"(<svg><rect width="30mm" height="1in" x="10mm" y="2mm"/><circle r="1in" cx="1in"/></svg>)",
       R"(<svg><rect width="113.38582677165356" height="96" x="37.795275590551185" )"
       R"(y="7.559055118110237"/><circle r="96" cx="96"/></svg>)"},
      {"a look-alike inside another value",
       R"(<svg><rect data-note=" x='1mm'" x="1in" width="2"/></svg>)",
       R"(<svg><rect data-note=" x='1mm'" x="96" width="2"/></svg>)"},
      {"a character reference", R"(<svg><rect x="1&#109;m" width="2mm" height="3"/></svg>)",
       R"(<svg><rect x="3.7795275590551185" width="7.559055118110237" height="3"/></svg>)"},
      {"not UTF-8", "<svg><title>\xDC</title><rect width=\"2mm\" height=\"3\"/></svg>",
       "<svg><title>\xDC</title><rect width=\"2mm\" height=\"3\"/></svg>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(svgShapeLengthsInUserUnits(c.document).toStdString(), c.expected.toStdString())
        << c.name;
  }
}

}  // namespace
}  // namespace glimra

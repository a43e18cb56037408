/*
 * Checks the import of SVG text as cut path outlines in unit coordinates, along with the parsers
 * for transforms, lengths and view boxes that it rests on. Most tests pass a short document
 * through the import and compare just the anchor points, in document order, which leaves handles
 * and closing unchecked. The last test runs the importer over the icons installed on the machine
 * and skips itself where there are none.
 */
#include "model/svg_import.h"

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>

#include <cmath>

#include "model/drop_suffix.h"

namespace glimra {
namespace {

// A failed import and one without shapes both give an empty list, so a test that must tell them
// apart has to look at the optional itself.
std::vector<Point> anchorsOf(const std::optional<std::vector<Subpath>>& subpaths) {
  std::vector<Point> out;
  if (!subpaths) return out;
  for (const auto& s : *subpaths) {
    for (const auto& n : s.nodes) out.push_back(n.point);
  }
  return out;
}

std::vector<Point> import(const std::string& svg, std::optional<double> aspect = std::nullopt) {
  return anchorsOf(importSVGCutPath(QByteArray::fromStdString(svg), aspect));
}

void expectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
}

TEST(SVGImport, ViewBoxSizeAndAspect) {
  const std::string rect = R"(<rect x="50" y="25" width="100" height="50"/>)";
  EXPECT_EQ(import(R"(<svg viewBox="0 0 200 100">)" + rect + "</svg>"),
            (std::vector<Point>{{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}));
  EXPECT_EQ(import("<svg>" + rect + "</svg>"),
            (std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  // Three numbers in the view box: no view box, and width and height are not consulted.
  EXPECT_EQ(import(R"(<svg viewBox="0 0 200" width="100" height="50">)" + rect + "</svg>"),
            import("<svg>" + rect + "</svg>"));
  // The size alone serves as the view box: 2in x 1in is 192 x 96 units, so x = 96 lands on 0.5 and
  // a height of 48 on 0.5.
  EXPECT_EQ(import(R"(<svg width="2in" height="1in"><rect x="96" width="96" height="48"/></svg>)"),
            (std::vector<Point>{{0.5, 0}, {1, 0}, {1, 0.5}, {0.5, 0.5}}));
  // Points outside the view box are kept, not clamped: -5 of 10 gives -0.5.
  EXPECT_EQ(
      import(R"(<svg viewBox="0 0 10 10"><rect x="-5" width="20" height="5"/></svg>)").front(),
      (Point{-0.5, 0}));

  const std::string wide = R"(<svg><rect width="200" height="100"/></svg>)";
  // The drawing is 2:1. In a square it fills the width and takes half the height, centred from
  // 0.25 to 0.75; at aspect 4 the width is halved instead. A negative aspect counts as none.
  EXPECT_EQ(import(wide, 1).front(), (Point{0, 0.25}));
  EXPECT_EQ(import(wide, 1)[2], (Point{1, 0.75}));
  EXPECT_EQ(import(wide, 4).front(), (Point{0.25, 0}));
  EXPECT_EQ(import(wide, 2).front(), (Point{0, 0}));
  EXPECT_EQ(import(wide, -1)[2], (Point{1, 1}));
}

TEST(SVGImport, TransformsAndContainers) {
  const auto points =
      import(R"svg(<svg viewBox="0 0 100 100"><G transform="translate(10,0) scale(2)">
      <line x1="1" y1="1" x2="0" y2="0"/></G><switch transform="scale(10)"><line x2="1" y2="1"/></switch></svg>)svg");
  ASSERT_EQ(points.size(), 4u);
  // The rightmost transform applies first: (1, 1) is scaled to (2, 2), then moved to (12, 2), out
  // of 100.
  expectNear(points[0], {0.12, 0.02});
  // The line inside the switch is imported, but the switch's own scale(10) is not applied, or this
  // would be 0.1.
  expectNear(points[3], {0.01, 0.01});

  const std::pair<const char*, Point> cases[] = {
      {"rotate(90 5 5)", {5, 10}},
      {"matrix(1 2 3 4 5)", {10, 5}},
      {"scale(2) bogus(3) translate(1)", {22, 10}},
      {"scale(2) 7 translate(1)", {20, 10}},
      {"skewX(45)", {15, 5}},
      {"", {10, 5}},
  };
  // An unknown function is skipped, so (10, 5) moves to (11, 5) and doubles to (22, 10). A stray
  // number ends the reading, which leaves the scale alone: (20, 10). A matrix with five numbers
  // has no effect.
  for (const auto& [text, expected] : cases)
    expectNear(parseSVGTransform(text).apply({10, 5}), expected);

  EXPECT_EQ(parseSVGLength("2in"), 192);
  EXPECT_EQ(parseSVGLength(" 12PX "), 12);
  EXPECT_NEAR(*parseSVGLength("25.4mm"), 96, 1e-12);
  EXPECT_FALSE(parseSVGLength("50%"));
  EXPECT_FALSE(parseSVGLength("3em"));
  EXPECT_FALSE(parseSVGLength(std::nullopt));
  EXPECT_FALSE(parseSVGViewBox("0 0 0 10"));
  EXPECT_EQ(dropSuffix(2, "12mm"), "12");
  EXPECT_EQ(dropSuffix(2, "m"), "");
  // The e and its combining accent are dropped together, as one character.
  EXPECT_EQ(dropSuffix(1, "cafe\u0301"), "caf");
}

TEST(SVGImport, ImportsOnlyWhatIsDrawn) {
  const std::string drawn = R"(<rect width="10" height="10"/>)";
  const std::string hidden[] = {
      R"(<defs><rect width="600" height="600"/></defs>)",
      R"(<clipPath id="c"><rect width="600" height="600"/></clipPath>)",
      R"(<mask><g><circle r="600"/></g></mask>)",
      R"(<symbol id="s"><rect width="600" height="600"/></symbol>)",
      R"(<g display="none"><rect width="600" height="600"/></g>)",
      R"(<rect style="fill:red; display : none" width="600" height="600"/>)",
      R"(<svg:rect width="600" height="600"/>)",
  };
  // Without a view box the shapes' joint bounds set the scale, so a single 600-unit shape slipping
  // through would shrink the drawn square and change its points.
  for (const auto& extra : hidden) {
    EXPECT_EQ(import("<svg>" + extra + drawn + "</svg>"), import("<svg>" + drawn + "</svg>"))
        << extra;
  }
}

TEST(SVGImport, BadInputKeepsWhatWasReadAndNeverCrashes) {
  // The document breaks off inside the path's tag; the four corners are those of the rectangle
  // read before it.
  EXPECT_EQ(import(R"(<svg><rect width="1" height="1"/><path d="M0 0 L2 2" )").size(), 4u);
  const char* nothing[] = {
      "",
      "not xml at all",
      "<svg><path d='M0 0 Z'/></svg>",
      "<svg><line x1='0' x2='10'/></svg>",
      "<svg><path d='M0 0 L1e308 0 L-1e308 0'/></svg>",
      R"(<!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/passwd">]><svg><text>&x;</text></svg>)",
  };
  // The flat line has bounds without height, and the span from -1e308 to 1e308 overflows, so
  // neither can be scaled to the unit box.
  for (const char* svg : nothing) EXPECT_TRUE(import(svg).empty()) << svg;
  // A transform that overflows drops that shape only.
  EXPECT_EQ(
      import(
          R"svg(<svg><rect width="1" height="1"/><g transform="scale(1e300)"><rect width="1e300" height="1"/></g></svg>)svg")
          .size(),
      4u);
}

TEST(SVGImport, RealIconsImportInsideTheUnitBox) {
  // Adwaita's icons: other themes a machine has draw more outside their boxes on purpose.
  QDirIterator it("/usr/share/icons/Adwaita", {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
  int files = 0;
  int beyond = 0;
  while (it.hasNext() && files < 2000) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto result = importSVGCutPath(file.readAll());
    ++files;
    ASSERT_TRUE(result) << file.fileName().toStdString();
    bool inside = true;
    for (const Point p : anchorsOf(result)) {
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << file.fileName().toStdString();
      // A point that is not finite fails the test at once, while one outside the box, beyond a
      // tolerance of 0.07, only marks its file for the count.
      inside = inside && p.x > -0.07 && p.x < 1.07 && p.y > -0.07 && p.y < 1.07;
    }
    if (!inside) ++beyond;  // shapes a clip path would cut, which cut lines are not
  }
  if (files == 0) GTEST_SKIP() << "no SVG icons on this machine";
  // At most one file in a hundred may reach beyond, so with fewer than 100 files none may.
  EXPECT_LE(beyond * 100, files) << beyond << " of " << files << " reach beyond the unit box";
}

}  // namespace
}  // namespace glimra

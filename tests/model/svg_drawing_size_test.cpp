/*
 * Checks how the size of an SVG drawing is read from its root element and how it corrects the
 * whole-pixel size that Qt states. The first test feeds bare documents through an in-memory
 * device. The second gives the correction its two sizes directly, then runs both steps together on
 * a document that Qt's own reader has measured.
 */
#include "model/svg_drawing_size.h"

#include <gtest/gtest.h>
#include <QBuffer>

#include <cmath>
#include <limits>

#include "model/image_bytes_reader.h"
#include "model/sheet_units.h"

namespace glimra {
namespace {

std::optional<Size> documentSize(const char* text) {
  QByteArray bytes(text);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return SVGDrawingSize::ofDocument(buffer);
}

TEST(SVGDrawingSize, TakesTheDocumentsWidthAndHeightElseItsViewBox) {
  // Absolute units come out in sheet points, so 13 mm is expected as 13 times this factor.
  const double mm = kSheetPointsPerInch / kMMPerInch;
  const struct {
    const char* root;
    std::optional<Size> expected;
  } cases[] = {
      {R"(<svg width="13mm" height="9mm" viewBox="0 0 13 9">)", Size{13 * mm, 9 * mm}},
      {R"(<svg viewBox="5 5 130 90">)", Size{130, 90}},
      // Qt stretches the view box over the width and height.
      {R"(<svg width="200" height="100" viewBox="0 0 100 100">)", Size{200, 100}},
      {R"(<svg width=" 100 % " height="50%" viewBox="0 0 200 100">)", Size{200, 50}},
      {R"(<svg width="13mm" viewBox="0 0 4 2">)", Size{4, 2}},
      {R"(<svg width="0" height="5" viewbox="0 0 4 2">)", Size{4, 2}},
      {R"(<svg width="1e300" height="1e-300">)", std::nullopt},
      {R"(<svg width="100%" height="100%">)", std::nullopt},
      {R"(<svg>)", std::nullopt},
      {R"(<html width="13" height="9">)", std::nullopt},
      {R"(not a document)", std::nullopt},
  };
  // Percentages count against the view box: 50% of a height of 100 is 50. A missing or zero side
  // discards the other one too, and the view box gives both.
  for (const auto& c : cases) {
    const std::string text = std::string(c.root) + "</svg>";
    // Only markup gets the closing tag; the plain text goes in unchanged.
    const auto size = documentSize(c.root[0] == '<' ? text.c_str() : c.root);
    ASSERT_EQ(size.has_value(), c.expected.has_value()) << c.root;
    if (!size) continue;
    EXPECT_NEAR(size->width, c.expected->width, 1e-9) << c.root;
    EXPECT_NEAR(size->height, c.expected->height, 1e-9) << c.root;
  }
}

TEST(SVGDrawingSize, BringsTheStatedSizeToTheDocumentsProportion) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    QSizeF stated;
    std::optional<Size> own;
    QSizeF expected;
  } cases[] = {
      {{46, 31}, Size{13, 9}, {46, 46 * 9.0 / 13}}, {{31, 46}, Size{9, 13}, {46 * 9.0 / 13, 46}},
      {{1, 354}, Size{0.5, 100}, {1.77, 354}},      {{46, 31}, std::nullopt, {46, 31}},
      {{46, 31}, Size{inf, 9}, {46, 31}},           {{46, 31}, Size{0, 9}, {46, 31}},
  };
  for (const auto& c : cases) {
    // The longer side stays and the other follows: 46 x 31 at 13:9 becomes 46 x 31.85, and 1 x 354
    // at 0.5:100 becomes 1.77 x 354. An absent, zero or infinite own size leaves the stated one
    // alone.
    const QSizeF size = SVGDrawingSize::inProportion(c.stated, c.own);
    EXPECT_NEAR(size.width(), c.expected.width(), 1e-9) << c.stated.width();
    EXPECT_NEAR(size.height(), c.expected.height(), 1e-9) << c.stated.width();
  }

  // Qt states 46 x 31 for a document of 13 x 9 mm.
  const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="13mm" height="9mm"/>)";
  ImageBytesReader reader(svg);
  // The expectations below build on this stated width, so a Qt that rounds differently stops the
  // test here.
  ASSERT_EQ(reader->size(), QSize(46, 31));
  const auto drawn = SVGDrawingSize::of(reader->size(), svg);
  ASSERT_TRUE(drawn);
  EXPECT_DOUBLE_EQ(drawn->width(), 46);
  EXPECT_DOUBLE_EQ(drawn->height(), 46 * 9.0 / 13);
}

}  // namespace
}  // namespace glimra

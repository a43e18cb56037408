#include "geometry/auto_tracer.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <string>
#include <vector>

#include "support/cut_clearance.h"
#include "support/geometry_test_support.h"

namespace glimra {
namespace {

constexpr int kSide = 400;

QImage blank(int width, int height, QColor fill) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

QPainterPath unitPath(const std::vector<Point>& points) {
  QPainterPath path;
  path.moveTo(points.front().x, points.front().y);
  for (const Point& p : points) path.lineTo(p.x, p.y);
  path.closeSubpath();
  return path;
}

QPainterPath unitPath(const CutPath& cut) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (const auto& polyline : cut.flattenedSubpaths(0.0005)) {
    if (polyline.size() >= 3) path.addPath(unitPath(polyline));
  }
  return path;
}

// A white-on-black mask of `shape` (in the unit box), as foregroundMask makes them.
QImage maskOf(const QPainterPath& shape, int width = kSide, int height = kSide) {
  QImage image = blank(width, height, Qt::black);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(width, height);
  painter.fillPath(shape, Qt::white);
  return image;
}

// Overlap of the filled areas: intersection over union, on a fine raster.
double overlap(const CutPath& traced, const QPainterPath& expected) {
  const QImage a = maskOf(unitPath(traced), 800, 800).convertToFormat(QImage::Format_Grayscale8);
  const QImage b = maskOf(expected, 800, 800).convertToFormat(QImage::Format_Grayscale8);
  long both = 0;
  long either = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const bool inA = a.constScanLine(y)[x] > 127;
      const bool inB = b.constScanLine(y)[x] > 127;
      both += inA && inB;
      either += inA || inB;
    }
  }
  return either == 0 ? 0 : static_cast<double>(both) / static_cast<double>(either);
}

QPainterPath ellipse(double cx, double cy, double rx, double ry) {
  QPainterPath path;
  path.addEllipse(QPointF(cx, cy), rx, ry);
  return path;
}

QPainterPath star() {
  return unitPath(testing::starPoints({0.5, 0.5}, 0.45, 5, 36));
}

int foregroundCount(const QImage& mask) {
  int count = 0;
  for (int y = 0; y < mask.height(); ++y) {
    for (int x = 0; x < mask.width(); ++x) count += mask.constScanLine(y)[x] == 255;
  }
  return count;
}

CutPath trace(const QImage& mask, int maximumDimension = AutoTracer::kImportMaximumImageDimension) {
  return AutoTracer::contourPath(mask, maximumDimension, AutoTracer::kImportMinimumArea,
                                 AutoTracer::kImportRelativeArea);
}

// ---- Border colour

std::vector<std::uint8_t> pixels(int width, int height,
                                 const std::function<QRgb(int, int)>& colour) {
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const QRgb c = colour(x, y);
      bytes.insert(bytes.end(),
                   {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                    static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qAlpha(c))});
    }
  }
  return bytes;
}

TEST(AutoTracerBorderColor, MeansAndSpreadOfTheEdgeSamples) {
  struct Case {
    std::string name;
    int width;
    int height;
    std::function<QRgb(int, int)> colour;
    std::optional<BorderColorEstimate> expected;
  };
  const std::vector<Case> cases = {
      {"plain", 300, 200, [](int, int) { return qRgba(200, 100, 50, 255); },
       BorderColorEstimate{200, 100, 50, 0}},
      // 2 x 2, black left column and white right one: every pixel is sampled twice.
      {"halves", 2, 2,
       [](int x, int) { return x == 0 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255); },
       BorderColorEstimate{127, 127, 127, 48769}},
      // 320 wide samples every second pixel: the odd columns, black, are never seen.
      {"steps over pixels", 320, 10,
       [](int x, int) {
         return x % 2 && x != 319 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255);
       },
       BorderColorEstimate{255, 255, 255, 0}},
      // Samples of alpha 10 or less do not count.
      {"transparent samples skipped", 50, 50,
       [](int x, int) { return x < 25 ? qRgba(0, 0, 0, 10) : qRgba(90, 90, 90, 11); },
       BorderColorEstimate{90, 90, 90, 0}},
      {"all transparent", 50, 50, [](int, int) { return qRgba(0, 0, 0, 0); }, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto bytes = pixels(c.width, c.height, c.colour);
    EXPECT_EQ(AutoTracer::estimateBorderColor(bytes.data(), c.width, c.height), c.expected)
        << c.name;
  }
}

// ---- Foreground mask

TEST(AutoTracerMask, CutOutImageIsMaskedByItsAlpha) {
  QImage image = blank(kSide, kSide, Qt::transparent);
  {
    QPainter painter(&image);
    painter.fillRect(0, 0, 100, 100, QColor(0, 0, 0, 52));    // just above 0.2 x 255
    painter.fillRect(100, 0, 100, 100, QColor(0, 0, 0, 51));  // at the cut: background
    painter.fillRect(0, 200, 100, 100, QColor(255, 255, 255, 255));
  }
  const auto mask = AutoTracer::foregroundMask(image, 0.2f);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->format(), QImage::Format_Grayscale8);
  EXPECT_EQ(mask->size(), image.size());
  EXPECT_EQ(mask->pixelColor(50, 50).value(), 255);
  EXPECT_EQ(mask->pixelColor(150, 50).value(), 0);
  EXPECT_EQ(mask->pixelColor(50, 250).value(), 255);
  EXPECT_EQ(foregroundCount(*mask), 2 * 100 * 100);

  // A half-transparent image whose every pixel passes the cut is still a mask.
  const auto whole = AutoTracer::foregroundMask(blank(kSide, kSide, QColor(9, 9, 9, 100)), 0.2f);
  ASSERT_TRUE(whole);
  EXPECT_EQ(foregroundCount(*whole), kSide * kSide);
}

TEST(AutoTracerMask, OpaqueImageIsMaskedByDistanceFromItsBorderColour) {
  QImage image = blank(kSide, kSide, QColor(240, 240, 240));
  {
    QPainter painter(&image);
    painter.fillRect(100, 100, 50, 50, QColor(220, 240, 240));  // 20 levels off: background
    painter.fillRect(200, 200, 50, 50, QColor(200, 240, 240));  // 40 levels off: foreground
    painter.fillRect(100, 250, 50, 50, QColor(30, 30, 30));
  }
  const auto mask = AutoTracer::foregroundMask(image, 0.2f);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->pixelColor(120, 120).value(), 0);
  EXPECT_EQ(mask->pixelColor(220, 220).value(), 255);
  EXPECT_EQ(foregroundCount(*mask), 2 * 50 * 50);
}

TEST(AutoTracerMask, GivesUpOnImagesWithoutAPlainSubject) {
  QImage rainbow = blank(kSide, kSide, Qt::white);
  {
    QPainter painter(&rainbow);
    QLinearGradient gradient(0, 0, kSide, 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(0.5, Qt::green);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(rainbow.rect(), gradient);
  }
  QImage framedBlack = blank(kSide, kSide, Qt::white);
  QPainter(&framedBlack).fillRect(1, 1, kSide - 2, kSide - 2, Qt::black);
  QImage dot = blank(kSide, kSide, Qt::white);
  QPainter(&dot).fillRect(10, 10, 12, 12, Qt::black);  // 0.09 % of the image

  const std::vector<std::pair<std::string, QImage>> cases = {
      {"border too varied", rainbow},
      {"more than 92 % foreground by colour", framedBlack},
      {"too little foreground", dot},
      {"plain", blank(kSide, kSide, Qt::white)},
      {"fully transparent", blank(kSide, kSide, Qt::transparent)},
      {"one pixel wide", blank(1, kSide, Qt::black)},
      {"one pixel high", blank(kSide, 1, Qt::black)},
      {"null", QImage()},
  };
  for (const auto& [name, image] : cases) {
    EXPECT_FALSE(AutoTracer::foregroundMask(image, 0.2f)) << name;
  }
}

// Scattered transparent pixels away from the edge (under 2 % of the image) must not read
// as dark specks of foreground on a light border.
TEST(AutoTracerMask, TransparentPixelsOnALightGroundAreBackground) {
  QImage image = blank(kSide, kSide, Qt::white);
  {
    QPainter painter(&image);
    painter.fillRect(150, 150, 100, 100, QColor(20, 20, 120));
  }
  int holes = 0;
  for (int y = 20; y < kSide - 20; y += 9) {
    for (int x = 20; x < kSide - 20; x += 9) {
      if (x >= 150 && x < 250 && y >= 150 && y < 250) continue;
      image.setPixelColor(x, y, Qt::transparent);
      ++holes;
    }
  }
  ASSERT_LT(holes, kSide * kSide / 100);
  const auto mask = AutoTracer::foregroundMask(image, 0.2f);
  ASSERT_TRUE(mask);
  EXPECT_EQ(foregroundCount(*mask), 100 * 100);
  EXPECT_EQ(mask->pixelColor(20, 20).value(), 0);
}

// A badge with transparent rounded corners has few transparent pixels but many on its
// edge; its varied fill would make the colour rule give up.
TEST(AutoTracerMask, BadgeWithTransparentCornersIsMaskedByAlpha) {
  QImage image = blank(kSide, kSide, Qt::transparent);
  QPainterPath badge;
  badge.addRoundedRect(QRectF(0, 0, kSide, kSide), 40, 40);
  {
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kSide, 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    painter.fillPath(badge, gradient);
  }
  int translucent = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) translucent += qAlpha(image.pixel(x, y)) < 128;
  }
  ASSERT_LT(translucent, kSide * kSide * 2 / 100);

  const auto mask = AutoTracer::foregroundMask(image, 0.2f);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->pixelColor(0, 0).value(), 0);
  EXPECT_EQ(mask->pixelColor(kSide / 2, 0).value(), 255);
  const QPainterPath unitBadge = QTransform::fromScale(1.0 / kSide, 1.0 / kSide).map(badge);
  EXPECT_GT(overlap(trace(*mask), unitBadge), 0.98);
}

// The mask reads the layouts images are decoded into where they lie; every layout must judge
// a pixel exactly as its premultiplied RGBA bytes would be judged.
TEST(AutoTracerMask, EveryPixelLayoutGivesTheMaskOfItsPremultipliedBytes) {
  // Every alpha with a spread of colours, on a light ground (colour rule) and alone on a
  // transparent one (alpha rule).
  QImage patch(256, 256, QImage::Format_ARGB32);
  for (int a = 0; a < 256; ++a) {
    for (int v = 0; v < 256; ++v) {
      patch.setPixel(v, a, qRgba(v, (v * 7 + a) % 256, 255 - v, a));
    }
  }
  QImage onGround(2000, 1800, QImage::Format_ARGB32);
  onGround.fill(QColor(236, 230, 200));
  {
    QPainter painter(&onGround);
    painter.fillRect(300, 300, 500, 400, QColor(30, 90, 160));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(1000, 1000, patch);
  }
  QImage cutOut(600, 600, QImage::Format_ARGB32);
  cutOut.fill(Qt::transparent);
  {
    QPainter painter(&cutOut);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(100, 100, patch);
  }

  const QImage::Format layouts[] = {
      QImage::Format_ARGB32,   QImage::Format_ARGB32_Premultiplied,
      QImage::Format_RGB32,    QImage::Format_RGBA8888,
      QImage::Format_RGBX8888, QImage::Format_RGBA8888_Premultiplied,
      QImage::Format_RGB888,   QImage::Format_RGBA64,
  };
  const std::vector<std::pair<std::string, QImage>> pictures = {{"on a ground", onGround},
                                                                {"cut out", cutOut}};
  for (const auto& [name, picture] : pictures) {
    for (const QImage::Format layout : layouts) {
      const QImage image = picture.convertToFormat(layout);
      const auto mask = AutoTracer::foregroundMask(image, 0.2f);
      const auto expected = AutoTracer::foregroundMask(
          image.convertToFormat(QImage::Format_RGBA8888_Premultiplied), 0.2f);
      ASSERT_EQ(mask.has_value(), expected.has_value()) << name << " " << layout;
      if (mask) EXPECT_EQ(*mask, *expected) << name << " " << layout;
    }
  }
}

// ---- Tracing

TEST(AutoTracerTrace, FollowsTheShapeOfTheMask) {
  QPainterPath discWithSpecks = ellipse(0.5, 0.5, 0.4, 0.4);
  QPainterPath specks;
  for (int i = 0; i < 6; ++i) specks.addRect(0.02 + i * 0.15, 0.02, 0.002, 0.002);
  const std::vector<std::pair<std::string, QPainterPath>> cases = {
      {"circle", ellipse(0.5, 0.5, 0.4, 0.4)},
      {"ellipse", ellipse(0.5, 0.5, 0.45, 0.25)},
      {"star", star()},
      {"heart", unitPath(testing::heartPath())},
  };
  for (const auto& [name, shape] : cases) {
    const CutPath traced = trace(maskOf(shape));
    EXPECT_EQ(traced.subpaths.size(), 1u) << name;
    EXPECT_GT(overlap(traced, shape), 0.98) << name;
  }
  // One-pixel specks have no area and go; the disc is traced as if they were not there.
  QImage speckled = maskOf(discWithSpecks);
  {
    QPainter painter(&speckled);
    for (int i = 0; i < 6; ++i) painter.fillRect(8 + i * 60, 4, 1, 1, Qt::white);
  }
  const CutPath traced = trace(speckled);
  EXPECT_EQ(traced.subpaths.size(), 1u);
  EXPECT_GT(overlap(traced, discWithSpecks), 0.98);
}

TEST(AutoTracerTrace, KeepsContoursByTheirBoxAreaLargestFirst) {
  // At 1000 px a square of n pixels spans (n - 1) / 1000 between pixel centres and n / 1000
  // in whole pixels: the 40 px square's box is 0.0016 of the image, the 100 px one's 0.01,
  // the disc's 0.58.
  QImage mask = blank(1000, 1000, Qt::black);
  {
    QPainter painter(&mask);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawRect(20, 20, 40, 40);
    painter.drawEllipse(QPointF(500, 500), 380, 380);
    painter.drawRect(880, 880, 100, 100);
  }
  struct Case {
    std::string name;
    double minimumArea;
    double relativeArea;
    std::vector<double> widths;  // of the kept subpaths' boxes, in order
  };
  const std::vector<Case> cases = {
      {"import values keep all", 1e-6, 1e-5, {0.76, 0.099, 0.039}},
      {"relative to the largest", 1e-6, 0.01, {0.76, 0.099}},
      {"absolute minimum", 0.005, 0, {0.76, 0.099}},
      {"the larger of the two", 0.7, 0.01, {}},
  };
  for (const Case& c : cases) {
    const CutPath traced = AutoTracer::contourPath(mask, 1536, c.minimumArea, c.relativeArea);
    if (c.widths.empty()) {
      EXPECT_EQ(traced, CutPath::unitRectangle()) << c.name;
      continue;
    }
    ASSERT_EQ(traced.subpaths.size(), c.widths.size()) << c.name;
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      double low = 1;
      double high = 0;
      for (const auto& node : traced.subpaths[i].nodes) {
        low = std::min(low, node.point.x);
        high = std::max(high, node.point.x);
      }
      EXPECT_NEAR(high - low, c.widths[i], 0.003) << c.name << " " << i;
    }
  }
}

TEST(AutoTracerTrace, TracesOnlyOuterBoundaries) {
  QPainterPath ring = ellipse(0.5, 0.5, 0.4, 0.4);
  ring.addPath(ellipse(0.5, 0.5, 0.2, 0.2));  // odd-even fill: a hole
  const CutPath traced = trace(maskOf(ring));
  ASSERT_EQ(traced.subpaths.size(), 1u);
  EXPECT_GT(overlap(traced, ellipse(0.5, 0.5, 0.4, 0.4)), 0.98);
}

TEST(AutoTracerTrace, WorksAtTheMaximumDimensionAndKeepsTheAspect) {
  const QPainterPath shape = ellipse(0.5, 0.5, 0.4, 0.4);
  const CutPath traced = trace(maskOf(shape, 3000, 1000), 600);
  EXPECT_GT(overlap(traced, shape), 0.98);
  // A mask that is all foreground runs along the image's edge.
  EXPECT_GT(overlap(trace(blank(300, 200, Qt::white)),
                    unitPath(std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})),
            0.98);
}

TEST(AutoTracerTrace, KeepsAStemAPixelWideThatSimplifiesToALine) {
  // A disc, and beside it stems a pixel wide: one straight at 45 degrees, one climbing a
  // pixel every two, one level and one upright.
  QImage mask = maskOf(ellipse(0.3, 0.5, 0.2, 0.2));
  for (int i = 0; i < 40; ++i) {
    mask.setPixelColor(300 + i, 60 + i, Qt::white);
    mask.setPixelColor(300 + i, 250 + i / 2, Qt::white);
    mask.setPixelColor(250 + i, 350, Qt::white);
    mask.setPixelColor(370, 140 + i, Qt::white);
  }
  const CutPath traced = trace(mask);
  ASSERT_EQ(traced.subpaths.size(), 5u);
  for (std::size_t i = 1; i < traced.subpaths.size(); ++i) {
    const Rect box = CutPath{{traced.subpaths[i]}}.bounds({1, 1});
    EXPECT_NEAR(std::max(box.width, box.height), 39.0 / kSide, 0.5 / kSide) << i;
  }
  // The cut goes round them.
  const Size size{40, 40};
  const auto cut = traced.offset(1, size);
  ASSERT_TRUE(cut);
  const testing::CutClearance clearance = testing::measureCutClearance(traced, *cut, size);
  EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork || clearance.artworkOutside)
      << clearance.describe();
  EXPECT_GE(clearance.nearest, 1 - 0.05);
}

TEST(AutoTracerTrace, GivesTheUnitRectangleWhenNothingIsKept) {
  QImage dot = blank(kSide, kSide, Qt::black);
  dot.setPixelColor(200, 200, Qt::white);  // a contour of one point, round nothing
  const std::vector<std::pair<std::string, QImage>> cases = {
      {"empty mask", blank(kSide, kSide, Qt::black)},
      {"lone pixel", dot},
      {"null image", QImage()},
  };
  for (const auto& [name, mask] : cases) {
    EXPECT_EQ(trace(mask), CutPath::unitRectangle()) << name;
  }
}

TEST(AutoTracerTrace, RunsOnTheSharedWorker) {
  const QImage mask = maskOf(star());
  QThread* const main = QThread::currentThread();
  auto task = [&]() -> QCoro::Task<bool> {
    const CutPath traced = co_await AutoTracer::shared().traceContours(
        mask, AutoTracer::kImportMaximumImageDimension, AutoTracer::kImportMinimumArea,
        AutoTracer::kImportRelativeArea);
    QThread* worker = co_await AutoTracer::shared().run([] { return QThread::currentThread(); });
    co_return traced == trace(mask) && worker != main&& QThread::currentThread() == main;
  };
  EXPECT_TRUE(QCoro::waitFor(task()));
  EXPECT_EQ(&AutoTracer::shared(), &AutoTracer::shared());
}

TEST(AutoTracerContours, SortIsStableLargestFirst) {
  std::vector<TracedContour> contours = {
      {{{0, 0}}, 0.1}, {{{1, 0}}, 0.3}, {{{2, 0}}, 0.1}, {{{3, 0}}, 0.3}, {{{4, 0}}, 0}};
  AutoTracer::sortContoursByArea(contours);
  std::vector<double> order;
  for (const auto& c : contours) order.push_back(c.normalizedPoints.front().x);
  EXPECT_EQ(order, (std::vector<double>{1, 3, 0, 2, 4}));
}

TEST(AutoTracerContours, ApproximationDropsPointsWithinTheTolerance) {
  TracedContour square;
  for (int i = 0; i < 100; ++i) square.normalizedPoints.push_back({i / 100.0, 0.001 * (i % 2)});
  for (int i = 0; i < 100; ++i) square.normalizedPoints.push_back({1, i / 100.0});
  for (int i = 0; i < 100; ++i) square.normalizedPoints.push_back({1 - i / 100.0, 1});
  for (int i = 0; i < 100; ++i) square.normalizedPoints.push_back({0, 1 - i / 100.0});
  EXPECT_EQ(AutoTracer::approximatePolygon(square, AutoTracer::kPolygonEpsilon).size(), 4u);
  EXPECT_GT(AutoTracer::approximatePolygon(square, 0.0001f).size(), 100u);
  EXPECT_TRUE(AutoTracer::approximatePolygon(TracedContour{}, 0.0045f).empty());
}

// ---- Loading

TEST(AutoTracerLoad, ReadsImageFilesAndRefusesOthers) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QImage picture = blank(30, 20, QColor(10, 200, 30, 128));
  const QString png = folder.filePath("picture.png");
  ASSERT_TRUE(picture.save(png));
  const QString junk = folder.filePath("junk.png");
  {
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n this is not an image");
  }

  const auto loaded = AutoTracer::loadImage(png);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->size(), QSize(30, 20));
  EXPECT_EQ(qAlpha(loaded->pixel(5, 5)), 128);
  EXPECT_FALSE(AutoTracer::loadImage(junk));
  EXPECT_FALSE(AutoTracer::loadImage(folder.filePath("missing.png")));
}

// A drawing is traced at the size a photo is, not at its stated 96 per inch: a bar of 13 x 9 mm
// with two strokes 0.3 mm wide rising from one end would be 49 pixels wide, each stroke a pixel
// at most, and its trace a line of no width that the knife runs along.
TEST(AutoTracerLoad, ADrawingIsDrawnAtTheTracingSize) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString svg = folder.filePath("bar.svg");
  {
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="13mm" height="9mm" viewBox="0 0 13 9">
<path d="M0 9 L0 0 L0.3 0 L0.3 8.4 L0.85 8.4 L0.85 0 L1.15 0 L1.15 8.4 L13 8.4 L13 9 Z"/></svg>)");
  }
  const auto drawn = AutoTracer::loadImageForTracing(svg, AutoTracer::kImportMaximumImageDimension);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(std::max(drawn->width(), drawn->height()), AutoTracer::kImportMaximumImageDimension);
  // In its own proportion, not that of the 46 x 31 pixels Qt states for it.
  EXPECT_EQ(drawn->size(), QSize(1536, qRound(1536 * 9.0 / 13)));
  // Half-way up, only the two strokes have ink: each some 35 pixels wide.
  const int row = drawn->height() / 2;
  int inked = 0;
  for (int x = 0; x < drawn->width(); ++x) inked += qAlpha(drawn->pixel(x, row)) > 128 ? 1 : 0;
  const double strokePixels = 0.3 / 13 * drawn->width();
  EXPECT_NEAR(inked, 2 * strokePixels, 4);
  EXPECT_FALSE(AutoTracer::drawVectorImage(folder.filePath("missing.svg"), 100));
}

}  // namespace
}  // namespace glimra

#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <random>

#include "model/placement.h"
#include "model/sheet_units.h"
#include "model/sticker.h"
#include "model/svg_import.h"
#include "render/print_jpeg.h"
#include "support/geometry_test_support.h"
#include "support/stroke_profile.h"

namespace glimra::testing {

// Image files the renderers read, in a folder that goes with the fixture.
class ImageFolder {
 public:
  // A `width` x `height` PNG of one colour; its path.
  std::string solid(const QString& name, int width, int height, const QColor& colour) const {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return save(name, image);
  }

  // Random pixels, which no JPEG quality compresses well.
  std::string noise(const QString& name, int width, int height) const {
    return save(name, noiseImage(width, height));
  }

  // A path in the folder where no file is.
  std::string missing(const QString& name) const { return folder_.filePath(name).toStdString(); }

  // A file holding `bytes`; its path.
  std::string write(const QString& name, const QByteArray& bytes) const {
    QFile file(folder_.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return file.fileName().toStdString();
  }

  std::string save(const QString& name, const QImage& image) const {
    const QString path = folder_.filePath(name);
    if (!image.save(path, "PNG")) return {};
    return path.toStdString();
  }

  // Colour noise; black-and-white noise, whose detail lies all in the brightness that JPEG
  // keeps at full resolution, compresses worse still.
  static QImage noiseImage(int width, int height, bool grey = false) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        const auto value = static_cast<unsigned>(random());
        const unsigned level = (value & 1) != 0 ? 0xFF : 0;
        line[x] = (grey ? level | level << 8 | level << 16 : value) | 0xFF000000u;
      }
    }
    return image;
  }

 private:
  QTemporaryDir folder_;
};

// A sticker whose image is the file at `path`, with the given cut layers.
inline Sticker stickerWithImage(const std::string& path, std::vector<StickerCutLayer> layers = {}) {
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.name = "Sticker";
  sticker.fileURL = path;
  sticker.cutLayers = std::move(layers);
  return sticker;
}

// A placement `side` sheet points square centred at (x, y) sheet points.
inline Placement placementOf(const Sticker& sticker, double x, double y, double side) {
  Placement placement;
  placement.id = Uuid::random();
  placement.stickerID = sticker.id;
  placement.position = {x, y};
  placement.size = {side, side};
  return placement;
}

// The thin-stroke drawing above the same drawing as a large picture, each placed 80 mm wide,
// so that what a print or an export draws of the one is held against the other.
struct DrawingAbovePicture {
  Sticker drawing;
  Sticker picture;
  Placement top;     // the drawing's
  Placement bottom;  // the picture's
};

// The drawing at `drawingPath` (13 x 9 mm) above the picture at `picturePath`.
inline DrawingAbovePicture drawingAbovePicture(const std::string& drawingPath,
                                               const std::string& picturePath) {
  DrawingAbovePicture sheet;
  sheet.drawing = stickerWithImage(drawingPath);
  sheet.picture = stickerWithImage(picturePath);
  const double width = 80 / kMMPerInch * kSheetPointsPerInch;
  sheet.top = placementOf(sheet.drawing, 192, 150, width);
  sheet.top.size.height = width * 9 / 13;
  sheet.bottom = sheet.top;
  sheet.bottom.id = Uuid::random();
  sheet.bottom.stickerID = sheet.picture.id;
  sheet.bottom.position.y = 450;
  return sheet;
}

inline DrawingAbovePicture drawingAbovePicture(const ImageFolder& folder) {
  return drawingAbovePicture(thinStrokeDrawingPath().toStdString(),
                             folder.save("drawing.png", thinStrokeDrawingPicture(3000)));
}

// A black ellipse filling the view box of a drawing 13 x 9 mm, whose size Qt states as 46 x 31
// pixels, above the same ellipse as a picture of its exact proportion (1300 x 900 pixels).
inline DrawingAbovePicture ellipseAbovePicture(const ImageFolder& folder) {
  const std::string drawing = folder.write(
      "ellipse.svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="13mm" height="9mm" viewBox="0 0 13 9">)"
      R"(<ellipse cx="6.5" cy="4.5" rx="6.5" ry="4.5" fill="#000"/></svg>)");
  QImage picture(1300, 900, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0, 0, 1300, 900));
  }
  return drawingAbovePicture(drawing, folder.save("ellipse.png", picture));
}

// The box of the ink darker than mid-grey within `area` of the sheet (in sheet points), in sheet
// points, on a picture of the sheet drawn `scale` pixels a point from the pixel `origin`; a
// pixel's ink reaches from its left (top) edge to its right (bottom) edge.
inline QRectF inkOnSheet(const QImage& image, const QRectF& area, double scale, QPointF origin) {
  const QRectF pixels(origin + area.topLeft() * scale, area.size() * scale);
  const QRect around = pixels.toAlignedRect() & image.rect();
  QRect ink;
  for (int y = around.top(); y <= around.bottom(); ++y) {
    for (int x = around.left(); x <= around.right(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    }
  }
  const auto onSheet = [&](QPointF at) { return (at - origin) / scale; };
  return {onSheet(QPointF(ink.left(), ink.top())),
          onSheet(QPointF(ink.left() + ink.width(), ink.top() + ink.height()))};
}

// Where the knife runs round the placement of `sticker` (unturned), in sheet points: the box of
// its resolved cut lines.
inline QRectF knifeOnSheet(const Sticker& sticker, const Placement& placement) {
  const QPainterPath knife =
      PrintJobRenderer::placedPixelPath(sticker.resolvedVisibleLayerPaths(placement.sizeMM()),
                                        placement.size.width, placement.size.height);
  return knife.boundingRect().translated(placement.position.x, placement.position.y);
}

// Whether each side of `ink` lies within `tolerance` of the same side of `knife`.
inline ::testing::AssertionResult sidesWithin(const QRectF& ink, const QRectF& knife,
                                              double tolerance) {
  const double apart[] = {ink.left() - knife.left(), ink.right() - knife.right(),
                          ink.top() - knife.top(), ink.bottom() - knife.bottom()};
  if (std::all_of(std::begin(apart), std::end(apart),
                  [&](double d) { return std::abs(d) <= tolerance; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "ink off the knife by " << apart[0] << " left, " << apart[1] << " right, " << apart[2]
         << " top, " << apart[3] << " bottom";
}

// A drawing with the cut the library gives it: its shapes stretched from its user units over
// the unit box, on one layer, at margin 0.
inline Sticker drawingWithItsCut(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const auto shapes = importSVGCutPath(file.readAll());
  if (!shapes) return {};
  return stickerWithImage(path, {cutLayer(CutPath{*shapes})});
}

// A drawing `width` x `height` long (with their units) without a view box, of an ellipse with
// radii `rx` and `ry` whose box starts at the origin. Drawing programs of 90 user units an inch
// wrote one filling its page in mm with half the page at 90 an inch; at 96 an inch the page is
// larger, and the ellipse fills 90 / 96 of it.
inline QByteArray ellipseWithoutViewBox(const char* width, const char* height, double rx,
                                        double ry) {
  return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2">)"
                        R"(<ellipse cx="%3" cy="%4" rx="%3" ry="%4"/></svg>)")
      .arg(QLatin1String(width), QLatin1String(height), QString::number(rx, 'g', 10),
           QString::number(ry, 'g', 10))
      .toUtf8();
}

// Whether two colours differ by at most `tolerance` on each channel (JPEG moves them a
// little).
inline bool near(QRgb pixel, const QColor& expected, int tolerance = 10) {
  return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
         std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
         std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

}  // namespace glimra::testing

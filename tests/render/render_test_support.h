#pragma once

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>

#include "model/placement.h"
#include "model/sheet_units.h"
#include "model/sticker.h"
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

// How far ink darker than mid-grey reaches along the row and the column through `centre`,
// first dark pixel to last, within `reach` pixels of it.
inline QSize inkExtent(const QImage& image, QPoint centre, int reach) {
  const auto extent = [&](QPoint step) {
    int first = reach + 1, last = -reach - 1;
    for (int i = -reach; i <= reach; ++i) {
      const QPoint at = centre + step * i;
      if (!image.rect().contains(at) || qGray(image.pixel(at)) >= 128) continue;
      first = std::min(first, i);
      last = std::max(last, i);
    }
    return last < first ? 0 : last - first + 1;
  };
  return {extent({1, 0}), extent({0, 1})};
}

// Whether two colours differ by at most `tolerance` on each channel (JPEG moves them a
// little).
inline bool near(QRgb pixel, const QColor& expected, int tolerance = 10) {
  return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
         std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
         std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

}  // namespace glimra::testing

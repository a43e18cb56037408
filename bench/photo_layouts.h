#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <string>
#include <vector>

#include "model/session_document.h"
#include "support/geometry_test_support.h"

namespace glimra {

// A 1200 x 900 photograph with sensor-like noise, as JPEG bytes.
inline QByteArray photoJPEG(int index) {
  QImage image(1200, 900, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((index * 37) % 360, 120, 220));
  {
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv((index * 53) % 360, 220, 200));
    painter.drawEllipse(QPointF(500, 450), 330, 280);
  }
  QRandomGenerator random(static_cast<quint32>(index));
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int grain = static_cast<int>(random.bounded(13u)) - 6;
      const QRgb p = line[x];
      line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                     std::clamp(qBlue(p) + grain, 0, 255));
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return bytes;
}

// A 2300 x 2300 photograph of pure sensor noise as PNG, which barely compresses: about 20 MB,
// under the width above which an import downsamples, so a layout embeds it as it stands.
inline QByteArray noisyPhotoPNG() {
  QImage image(2300, 2300, QImage::Format_ARGB32);
  QRandomGenerator random(2300);
  for (int y = 0; y < image.height(); ++y) {
    random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "PNG");
  writer.setCompression(1);
  writer.write(image);
  return bytes;
}

// A photo sticker with its image embedded and a round cut.
inline SessionStickerAsset photoAsset(int index, const QByteArray& image,
                                      const std::string& extension) {
  SessionStickerAsset asset;
  asset.id = Uuid::random();
  asset.name = "Photo " + std::to_string(index);
  asset.imageFileExtension = extension;
  asset.imageData = image;
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.path = testing::circlePath();
  asset.cutLayers = std::vector<StickerCutLayer>{layer};
  return asset;
}

// A layout of one placement, `size` points, of each of `photos.size()` photo stickers, in rows
// of `columns`; each sticker embeds its own copy of its photo.
inline SessionDocument photoLayout(const std::vector<QByteArray>& photos,
                                   const std::string& extension, int columns, Size size) {
  SessionDocument document;
  document.documentID = Uuid::random();
  document.settings = SheetSettings::makeDefault();
  for (std::size_t i = 0; i < photos.size(); ++i) {
    const int index = static_cast<int>(i);
    document.stickers.push_back(photoAsset(index, photos[i], extension));
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = document.stickers.back().id;
    placement.position = {20.0 + (size.width + 4) * (index % columns),
                          20.0 + (size.height + 4) * (index / columns)};
    placement.size = size;
    document.placements.push_back(placement);
  }
  document.previewPNGData = photoJPEG(static_cast<int>(photos.size()));
  return document;
}

}  // namespace glimra

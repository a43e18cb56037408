#pragma once

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>

#include "model/sticker.h"
#include "support/geometry_test_support.h"

namespace glimra {

inline constexpr int kPhotoWidth = 4032;
inline constexpr int kPhotoHeight = 3024;
// A phone photograph: a soft scene with sensor-like noise, saved as a JPEG.
inline QString phonePhoto(const QTemporaryDir& folder, int index) {
  QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
  QLinearGradient sky(0, 0, kPhotoWidth, kPhotoHeight);
  sky.setColorAt(0, QColor::fromHsv((index * 37) % 360, 120, 230));
  sky.setColorAt(1, QColor::fromHsv((index * 37 + 120) % 360, 200, 90));
  {
    QPainter painter(&image);
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor::fromHsv((index * 53) % 360, 220, 200));
    painter.drawEllipse(QPointF(kPhotoWidth * 0.4, kPhotoHeight * 0.55), 1100, 900);
  }
  QRandomGenerator random(static_cast<quint32>(index));
  for (int y = 0; y < kPhotoHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kPhotoWidth; ++x) {
      const int grain = static_cast<int>(random.bounded(13u)) - 6;
      const QRgb p = line[x];
      line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                     std::clamp(qBlue(p) + grain, 0, 255));
    }
  }
  const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(index));
  image.save(path, "JPEG", 90);
  return path;
}

// A sticker of photo `index`, cut round and cropped to its cut line.
inline Sticker photoSticker(const QTemporaryDir& folder, int index) {
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.name = "Photo";
  sticker.fileURL = phonePhoto(folder, index).toStdString();
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.path = testing::circlePath();
  sticker.cutLayers = {layer};
  sticker.cropRasterToCutLine = true;
  return sticker;
}

}  // namespace glimra

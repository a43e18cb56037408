#pragma once

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "model/placement.h"
#include "model/sticker.h"
#include "model/sticker_group.h"
#include "support/geometry_test_support.h"

namespace glimra {

inline constexpr int kPhotoWidth = 4032;
inline constexpr int kPhotoHeight = 3024;
// The size a library keeps a large photo at.
inline constexpr int kStoredPhotoWidth = 1200;
inline constexpr int kStoredPhotoHeight = 900;
// A phone photograph: a soft scene with sensor-like noise, saved as a JPEG.
inline QString phonePhoto(const QTemporaryDir& folder, int index, int width = kPhotoWidth,
                          int height = kPhotoHeight) {
  QImage image(width, height, QImage::Format_RGB32);
  QLinearGradient sky(0, 0, width, height);
  sky.setColorAt(0, QColor::fromHsv((index * 37) % 360, 120, 230));
  sky.setColorAt(1, QColor::fromHsv((index * 37 + 120) % 360, 200, 90));
  {
    QPainter painter(&image);
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor::fromHsv((index * 53) % 360, 220, 200));
    const double scale = static_cast<double>(width) / kPhotoWidth;
    painter.drawEllipse(QPointF(width * 0.4, height * 0.55), 1100 * scale, 900 * scale);
  }
  QRandomGenerator random(static_cast<quint32>(index));
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int grain = static_cast<int>(random.bounded(13u)) - 6;
      const QRgb p = line[x];
      line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                     std::clamp(qBlue(p) + grain, 0, 255));
    }
  }
  const QString path = folder.filePath(QStringLiteral("photo-%1-%2.jpg").arg(index).arg(width));
  image.save(path, "JPEG", 90);
  return path;
}

// A sticker of a photo file, cut round and cropped to its cut line.
inline Sticker photoStickerOf(const QString& path) {
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.name = "Photo";
  sticker.fileURL = path.toStdString();
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.path = testing::circlePath();
  sticker.cutLayers = {layer};
  sticker.cropRasterToCutLine = true;
  return sticker;
}

// A sticker of photo `index`, cut round and cropped to its cut line.
inline Sticker photoSticker(const QTemporaryDir& folder, int index) {
  return photoStickerOf(phonePhoto(folder, index));
}

// A library of `count` photo stickers at the size the library stores photos, in 20 groups,
// drawing on 40 different photos in turn (each sticker still carries its own image bytes
// when the library is saved).
inline std::vector<StickerGroup> storedPhotoLibrary(const QTemporaryDir& folder, int count) {
  std::vector<QString> photos;
  for (int i = 0; i < std::min(count, 40); ++i) {
    photos.push_back(phonePhoto(folder, i, kStoredPhotoWidth, kStoredPhotoHeight));
  }
  std::vector<StickerGroup> groups(20);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    groups[g].id = Uuid::random();
    groups[g].name = "Group " + std::to_string(g + 1);
  }
  for (int i = 0; i < count; ++i) {
    Sticker sticker = photoStickerOf(photos[static_cast<std::size_t>(i) % photos.size()]);
    sticker.name = "Photo " + std::to_string(i + 1);
    groups[static_cast<std::size_t>(i) % groups.size()].stickers.push_back(std::move(sticker));
  }
  return groups;
}

// Photo stickers laid on a sheet in rows of `columns`, each of `size` points, the first centred
// at `first` and the next `step` on: the group that holds them and their placements.
struct PhotoSheet {
  StickerGroup group;
  std::vector<Placement> placements;
};

inline PhotoSheet photoSheetOf(std::vector<Sticker> stickers, int columns, Point first, Size step,
                               Size size) {
  PhotoSheet sheet;
  sheet.group.id = Uuid::random();
  sheet.group.name = "Photos";
  for (std::size_t i = 0; i < stickers.size(); ++i) {
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = stickers[i].id;
    placement.position = {first.x + step.width * column, first.y + step.height * row};
    placement.size = size;
    sheet.placements.push_back(placement);
  }
  sheet.group.stickers = std::move(stickers);
  return sheet;
}

}  // namespace glimra

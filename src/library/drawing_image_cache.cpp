/*
 * Keeps drawings rendered at a few fixed sides in memory and renders missing ones on a worker. The
 * side, as sideFor gives it, is joined to the file's key by entryKey, so one file can have several
 * entries; image() fills them, and cached() and largestCached() only look them up.
 */
#include "library/drawing_image_cache.h"

#include <QPointer>

#include "geometry/auto_tracer.h"
#include "library/image_cache.h"
#include "model/sticker.h"

namespace glimra {

DrawingImageCache::DrawingImageCache(QObject* parent)
    : QObject(parent), cache_(kCountLimit, kTotalCostLimit) {}

DrawingImageCache::~DrawingImageCache() = default;

bool DrawingImageCache::isDrawing(const QString& path) {
  return Sticker::isDrawingFile(path.toStdString());
}

int DrawingImageCache::sideFor(double longerSide) {
  // Written as a negated comparison so that a NaN length also gives 0.
  if (!(longerSide > ImageCache::kMaximumDimension)) return 0;
  // A length of 600 gives 1024, 1025 gives 2048, and 5000 stops at 4096.
  int side = 2 * ImageCache::kMaximumDimension;
  while (side < longerSide && side < kMaximumDimension) side *= 2;
  return side;
}

std::optional<QImage> DrawingImageCache::cached(const QString& key, int side) {
  return cache_.object(entryKey(key, side));
}

std::optional<QImage> DrawingImageCache::largestCached(const QString& key) {
  // Tries 4096, 2048 and 1024, the sides sideFor can give besides 0; a picture kept at any other
  // side would not be found.
  for (int side = kMaximumDimension; side > ImageCache::kMaximumDimension; side /= 2) {
    const QString entry = entryKey(key, side);
    if (cache_.contains(entry)) return cache_.object(entry);
  }
  return std::nullopt;
}

QCoro::Task<std::optional<QImage>> DrawingImageCache::image(QString path, QString key, int side) {
  if (auto hit = cached(key, side)) co_return hit;
  const QPointer<DrawingImageCache> self(this);
  // The path and side are captured by value, so the worker touches no member of the cache.
  // Requests under way are not tracked: two for the same missing picture both draw it.
  std::optional<QImage> drawn = co_await worker_.run([path, side]() -> std::optional<QImage> {
    const auto image = AutoTracer::drawVectorImage(path, side);
    if (!image) return std::nullopt;
    // The thumbnail cache's pixel format, so that the cost is the memory held.
    return image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
  });
  if (drawn && self) self->cache_.insert(entryKey(key, side), *drawn, ImageCache::cost(*drawn));
  co_return drawn;
}

QString DrawingImageCache::entryKey(const QString& key, int side) {
  return key + QStringLiteral("|side=") + QString::number(side);
}

}  // namespace glimra

/*
 * Hands out images by path from entries_ without waiting. A first request adds an entry and starts
 * load; load and draw run as coroutines, write their result into the entry and emit arrived, so
 * that a painter can ask again. The entry's key ties each result to one state of the file: refresh
 * changes the key, and results for the old one are dropped.
 */
#include "ui/canvas/placement_images.h"

#include <algorithm>

#include "library/image_cache.h"

namespace glimra {

PlacementImages::PlacementImages(ImageCache& cache, QObject* parent)
    : QObject(parent), cache_(&cache) {}

QImage PlacementImages::image(const std::string& path) {
  const auto found = entries_.find(path);
  if (found != entries_.end()) return found->second.image;
  const QString file = QString::fromStdString(path);
  const QString key = ImageCache::cacheKey(file);
  // Stored before load starts, since load looks the entry up again when its image comes and gives
  // up without it.
  entries_[path] = Entry{key, QImage(), true, DrawingImageCache::isDrawing(file)};
  load(path, key);
  return {};
}

QImage PlacementImages::image(const std::string& path,
                              const std::function<QSizeF(QSizeF)>& drawnSize, bool mayDraw) {
  QImage thumbnail = image(path);
  // The call above has made the entry if there was none, so at() finds it.
  Entry& entry = entries_.at(path);
  if (!entry.drawing || thumbnail.isNull()) return thumbnail;
  const QSizeF drawn = drawnSize(QSizeF(thumbnail.size()));
  const int side = DrawingImageCache::sideFor(std::max(drawn.width(), drawn.height()));
  if (side == 0) return thumbnail;
  if (auto sharp = drawings_.cached(entry.key, side)) return *sharp;
  // Starts no second drawing for a side under way or already drawn, and none after a failure until
  // refresh sees the file change.
  if (mayDraw && !entry.drawFailed && entry.drawingSide != side && entry.drawnSide != side) {
    entry.drawingSide = side;
    draw(path, entry.key, side);
  }
  return drawings_.largestCached(entry.key).value_or(thumbnail);
}

void PlacementImages::refresh() {
  for (auto& [path, entry] : entries_) {
    const QString key = ImageCache::cacheKey(QString::fromStdString(path));
    // A load under way is left to finish; a change made meanwhile is picked up by a later refresh.
    if (key == entry.key || entry.loading) continue;
    entry.key = key;
    entry.loading = true;
    // The old image stays in the entry and is shown until the new one lands.
    entry.drawingSide = 0;
    entry.drawnSide = 0;
    entry.drawFailed = false;
    load(path, key);
  }
}

bool PlacementImages::isSettled() const {
  return std::none_of(entries_.begin(), entries_.end(), [](const auto& entry) {
    return entry.second.loading || entry.second.drawingSide != 0;
  });
}

QCoro::Task<void> PlacementImages::load(std::string path, QString key) {
  // This object may be destroyed during the wait, so no member is touched afterwards until self is
  // checked. The path and key are taken by value to last across it.
  const QPointer<PlacementImages> self(this);
  if (!cache_) co_return;
  std::optional<QImage> loaded = co_await cache_->image(QString::fromStdString(path));
  if (!self) co_return;
  const auto found = entries_.find(path);
  // Another load for a newer state of the file takes over.
  if (found == entries_.end() || found->second.key != key) co_return;
  found->second.loading = false;
  // A failed load leaves a null image and counts as settled.
  found->second.image = loaded.value_or(QImage());
  emit arrived();
}

QCoro::Task<void> PlacementImages::draw(std::string path, QString key, int side) {
  const QPointer<PlacementImages> self(this);
  const std::optional<QImage> drawn =
      co_await drawings_.image(QString::fromStdString(path), key, side);
  if (!self) co_return;
  // If side 1024 was asked for and then 2048, the first to finish finds drawingSide at 2048 and
  // leaves the entry alone.
  const auto found = entries_.find(path);
  // A drawing at another side, or of a newer state of the file, took over.
  if (found == entries_.end() || found->second.key != key || found->second.drawingSide != side) {
    co_return;
  }
  found->second.drawingSide = 0;
  found->second.drawnSide = drawn ? side : 0;
  found->second.drawFailed = !drawn;
  emit arrived();
}

}  // namespace glimra

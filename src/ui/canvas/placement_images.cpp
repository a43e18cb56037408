#include "ui/canvas/placement_images.h"

#include <algorithm>

#include "library/image_cache.h"

namespace glimra {

PlacementImages::PlacementImages(ImageCache& cache, QObject* parent)
    : QObject(parent), cache_(&cache) {}

QImage PlacementImages::image(const std::string& path) {
  const auto found = entries_.find(path);
  if (found != entries_.end()) return found->second.image;
  const QString key = ImageCache::cacheKey(QString::fromStdString(path));
  entries_[path] = Entry{key, QImage(), true};
  load(path, key);
  return {};
}

void PlacementImages::refresh() {
  for (auto& [path, entry] : entries_) {
    const QString key = ImageCache::cacheKey(QString::fromStdString(path));
    if (key == entry.key || entry.loading) continue;
    entry.key = key;
    entry.loading = true;
    load(path, key);
  }
}

bool PlacementImages::isSettled() const {
  return std::none_of(entries_.begin(), entries_.end(),
                      [](const auto& entry) { return entry.second.loading; });
}

QCoro::Task<void> PlacementImages::load(std::string path, QString key) {
  const QPointer<PlacementImages> self(this);
  if (!cache_) co_return;
  std::optional<QImage> loaded = co_await cache_->image(QString::fromStdString(path));
  if (!self) co_return;
  const auto found = entries_.find(path);
  // Another load for a newer state of the file takes over.
  if (found == entries_.end() || found->second.key != key) co_return;
  found->second.loading = false;
  found->second.image = loaded.value_or(QImage());
  emit arrived();
}

}  // namespace glimra

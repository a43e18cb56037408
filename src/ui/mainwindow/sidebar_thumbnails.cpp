/*
 * Holds up to kHeldImages images by path and drops the least recently used. image() answers from
 * held_ or starts load(), whose result store() files. held_ and recency_ list the same paths, each
 * entry keeping its place in the list, so both must change together.
 */
#include "ui/mainwindow/sidebar_thumbnails.h"

#include <utility>

namespace glimra {

SidebarThumbnails::SidebarThumbnails(std::function<void()> loaded, QObject* parent,
                                     ImageCache& cache)
    : QObject(parent), loaded_(std::move(loaded)), cache_(&cache) {}

SidebarThumbnails::~SidebarThumbnails() = default;

std::optional<QImage> SidebarThumbnails::image(const QString& path) {
  const QString key = ImageCache::cacheKey(path);
  const auto found = held_.find(path);
  if (found != held_.end() && found->second.key == key) {
    recency_.splice(recency_.begin(), recency_, found->second.recency);
    return found->second.image;
  }
  if (!pending_.contains(path)) {
    // A cached image comes back without waiting; only a real load repaints afterwards.
    asking_ = true;
    // The coroutine runs at once until it must wait; if it need not, the image is stored before
    // this returns and asking_ suppresses the callback.
    load(path, key);
    asking_ = false;
  }
  // Looked up again, since store() may have added or evicted entries.
  const auto now = held_.find(path);
  // A stale image stays on screen until its new one arrives.
  return now != held_.end() ? now->second.image : std::nullopt;
}

std::optional<QImage> SidebarThumbnails::fitted(const QString& path, QSize pixels) {
  const std::optional<QImage> full = image(path);
  if (!full || full->isNull() || pixels.isEmpty()) return full;
  Held& held = held_.at(path);
  if (held.fittedFor != pixels || held.fitted.isNull()) {
    // 1000 x 500 fitted to 100 x 100 gives 100 x 50; 40 x 20 would scale up to that, so the bound
    // keeps it at 40 x 20.
    const QSize size = full->size().boundedTo(full->size().scaled(pixels, Qt::KeepAspectRatio));
    // Premultiplied, the painter's own format, so a paint copies the pixels unconverted.
    held.fitted =
        (full->size() == size ? *full
                              : full->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    held.fittedFor = pixels;
  }
  return held.fitted;
}

// Taken by value, as the coroutine can outlive the caller's strings.
QCoro::Task<void> SidebarThumbnails::load(QString path, QString key) {
  const QPointer<ImageCache> cache = cache_;
  if (!cache) co_return;
  pending_.insert(path);
  const QPointer<SidebarThumbnails> self(this);
  std::optional<QImage> image = co_await cache->image(path);
  // This object may be gone after the wait, so the check precedes any use of members.
  if (!self) co_return;
  pending_.erase(path);
  store(path, key, std::move(image));
  if (!asking_ && loaded_) loaded_();
}

void SidebarThumbnails::store(const QString& path, const QString& key,
                              std::optional<QImage> image) {
  auto found = held_.find(path);
  if (found == held_.end()) {
    recency_.push_front(path);
    found = held_.emplace(path, Held{.key = key, .recency = recency_.begin()}).first;
  } else {
    recency_.splice(recency_.begin(), recency_, found->second.recency);
  }
  // The key dates from the request, so a file changed during loading mismatches next time and
  // loads again.
  found->second.key = key;
  found->second.image = std::move(image);
  found->second.fitted = QImage();
  while (held_.size() > kHeldImages) {
    // Erased before the pop, which destroys the path used as the key.
    held_.erase(recency_.back());
    recency_.pop_back();
  }
}

}  // namespace glimra

#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <set>
#include <unordered_map>

#include "library/image_cache.h"

namespace glimra {

// The thumbnails the sidebar has on screen, taken from the shared image cache. Painting asks
// for a file's image and gets it at once when it is known; otherwise the cache loads it on
// its worker and `loaded` runs when it arrives, so painting never decodes a file. Only the
// most recently shown images are held here; the cache keeps the rest.
class SidebarThumbnails : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kHeldImages = 256;

  explicit SidebarThumbnails(std::function<void()> loaded, QObject* parent = nullptr,
                             ImageCache& cache = ImageCache::shared());
  ~SidebarThumbnails() override;

  // The image of the file in its present state, or nothing while it loads (or when it cannot
  // be read). A file rewritten since it was loaded is loaded again.
  std::optional<QImage> image(const QString& path);
  // The same image shrunk to fit `pixels` (never enlarged), kept until the size changes, so
  // that drawing a card is a plain copy of pixels rather than a scaling on every paint.
  std::optional<QImage> fitted(const QString& path, QSize pixels);
  // No load is under way.
  bool isSettled() const { return pending_.empty(); }

 private:
  struct Held {
    QString key;
    std::optional<QImage> image;  // nothing: the file could not be read
    QImage fitted;
    QSize fittedFor;
    std::list<QString>::iterator recency;
  };

  QCoro::Task<void> load(QString path, QString key);
  void store(const QString& path, const QString& key, std::optional<QImage> image);

  std::function<void()> loaded_;
  QPointer<ImageCache> cache_;
  std::unordered_map<QString, Held> held_;
  std::list<QString> recency_;  // most recently shown first
  std::set<QString> pending_;
  bool asking_ = false;  // inside image(), where a load that needs no wait finishes
};

}  // namespace glimra

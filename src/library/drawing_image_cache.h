#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QObject>
#include <QString>
#include <cstddef>
#include <optional>

#include "library/image_memory_cache.h"
#include "platform/worker_pool.h"

namespace glimra {

// Drawings (SVG) drawn at about the size a zoomed view shows them at, so that their strokes
// stay sharp where the thumbnail cache's copy, no longer than ImageCache::kMaximumDimension,
// would be stretched into grey. Sides come in powers of two up to kMaximumDimension, so a zoom
// asks for a new picture only now and then. Each picture is drawn on a worker of the cache's
// own and kept under the file's state (ImageCache::cacheKey: path, modification time, size)
// and its side; past the limits the least recently used leave first. Used on the main thread
// only, which never reads a file through it.
class DrawingImageCache : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaximumDimension = 4096;
  static constexpr std::size_t kCountLimit = 64;
  static constexpr qint64 kTotalCostLimit = qint64{128} * 1024 * 1024;

  explicit DrawingImageCache(QObject* parent = nullptr);
  ~DrawingImageCache() override;

  // Whether the file is a drawing, told by its name alone, as the library tells them.
  static bool isDrawing(const QString& path);
  // The side a drawing shown `longerSide` pixels long is drawn at: the next power of two, at
  // most kMaximumDimension; 0 when the thumbnail cache's copy is long enough.
  static int sideFor(double longerSide);

  // The picture of the file in the state `key` drawn with its longer side `side`; nothing
  // when none is kept. Never draws.
  std::optional<QImage> cached(const QString& key, int side);
  // The largest picture of the file in the state `key` that is kept, whatever its side.
  std::optional<QImage> largestCached(const QString& key);

  // The kept picture, else the file drawn on the worker and kept under `key`; nothing when
  // the file is not a drawing or does not draw. Failures are not remembered.
  QCoro::Task<std::optional<QImage>> image(QString path, QString key, int side);

 private:
  static QString entryKey(const QString& key, int side);

  ImageMemoryCache cache_;
  WorkerPool worker_{QStringLiteral("Drawings")};
};

}  // namespace glimra

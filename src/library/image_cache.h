#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "library/image_memory_cache.h"
#include "platform/worker_pool.h"

namespace glimra {

// Sticker images show in many places at once (every library thumbnail, every placement on
// the sheet) and their files can be large. The cache loads a file once, keeps a copy no
// larger than 512 pixels on its longer side, and hands that same copy to every view that
// shows the file in the same state. Files are decoded and shrunk on one worker thread; the
// cache itself is used on the main thread only, so hits never wait for a load.
class ImageCache : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaximumDimension = 512;
  static constexpr std::size_t kCountLimit = 500;
  static constexpr qint64 kTotalCostLimit = qint64{200} * 1024 * 1024;

  explicit ImageCache(std::size_t countLimit = kCountLimit, qint64 totalCostLimit = kTotalCostLimit,
                      QObject* parent = nullptr);
  ~ImageCache() override;

  // The instance every view shares, made on first use (on the main thread) and kept for the
  // life of the process. The application object waits for its loads before it goes.
  static ImageCache& shared();

  // The cached copy of the file's image, else the file loaded, shrunk and stored; nothing
  // when the file cannot be read or decoded. Failures are not remembered, so the next
  // request reads the file again. Two requests for a file still loading both load it.
  QCoro::Task<std::optional<QImage>> image(QString path);

  // The copy kept of the file in its present state; nothing when none is kept. Never loads.
  std::optional<QImage> cached(const QString& path);

  // Keeps `thumbnail` (thumbnailOf the file's decoded image) as the file's copy in its present
  // state: a file just written from an image in memory need not be read back.
  void insert(const QString& path, QImage thumbnail);

  // Forgets every image; the next request for any file reads it again. Called after an
  // edit rewrites a sticker's image file. Loads still running are not stored.
  void invalidate();

  // The identity of a file in its present state: its clean absolute path, its modification
  // time and its size from one status read (both 0 when that fails), so a file rewritten in
  // place gets a new key as soon as either changes.
  static QString cacheKey(const QString& path);

  // Reads and decodes the file (raster formats, HEIF) and shrinks the image to at most
  // kMaximumDimension on its longer side; a drawing (SVG) is drawn at that longer side.
  // Blocking; the cache runs it on its worker.
  static std::optional<QImage> loadImage(const QString& path);
  // The copy the cache keeps of a decoded image. Blocking; run it off the main thread.
  static QImage thumbnailOf(const QImage& image);

  // The image shrunk to at most `maxDimension` on its longer side, each side rounded to the
  // nearest pixel (at least one); an image that already fits comes back as it is, never
  // enlarged.
  static QImage downscaled(const QImage& image, int maxDimension);

  // What an image counts against the total cost limit: width x height x 4.
  static qint64 cost(const QImage& image);

  const ImageMemoryCache& entries() const { return cache_; }

 private:
  // Blocks until the file being decoded, and any queued behind it, are done.
  void waitForLoads() { worker_.waitForDone(); }

  ImageMemoryCache cache_;
  // Bumped by invalidate, so a load that started before it is not stored after it.
  std::uint64_t generation_ = 0;
  WorkerPool worker_{QStringLiteral("Thumbnails")};
};

}  // namespace glimra

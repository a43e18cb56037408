#include "library/image_cache.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "geometry/auto_tracer.h"

namespace glimra {
namespace {

// Seconds since 1970 with the full fraction the file system keeps.
QString modificationText(const struct stat& status) {
  return QString::number(static_cast<qint64>(status.st_mtim.tv_sec)) + QLatin1Char('.') +
         QString::number(static_cast<qint64>(status.st_mtim.tv_nsec)).rightJustified(9, u'0');
}

int scaledSide(int side, double scale) {
  return std::max(1, static_cast<int>(std::lround(side * scale)));
}

}  // namespace

ImageCache::ImageCache(std::size_t countLimit, qint64 totalCostLimit, QObject* parent)
    : QObject(parent), cache_(countLimit, totalCostLimit) {}

ImageCache::~ImageCache() = default;

ImageCache& ImageCache::shared() {
  static ImageCache instance;
  // Decoding needs the application's image plugins and Qt's image thread pool, which go with
  // the application object: a load still running after it crashes or hangs the process on
  // its way out. So the application object finishes the loads before it goes, whichever
  // program made it.
  static const bool finishesLoadsWithTheApplication = [] {
    qAddPostRoutine([] { instance.waitForLoads(); });
    return true;
  }();
  Q_UNUSED(finishesLoadsWithTheApplication)
  return instance;
}

QCoro::Task<std::optional<QImage>> ImageCache::image(QString path) {
  const QString key = cacheKey(path);
  if (auto hit = cache_.object(key)) co_return hit;
  const QPointer<ImageCache> self(this);
  const std::uint64_t generation = generation_;
  std::optional<QImage> loaded = co_await worker_.run([path] { return loadImage(path); });
  if (loaded && self && self->generation_ == generation) {
    self->cache_.insert(key, *loaded, cost(*loaded));
  }
  co_return loaded;
}

std::optional<QImage> ImageCache::cached(const QString& path) {
  return cache_.object(cacheKey(path));
}

void ImageCache::insert(const QString& path, QImage thumbnail) {
  if (thumbnail.isNull()) return;
  const qint64 thumbnailCost = cost(thumbnail);
  cache_.insert(cacheKey(path), std::move(thumbnail), thumbnailCost);
}

void ImageCache::invalidate() {
  cache_.removeAll();
  ++generation_;
}

QString ImageCache::cacheKey(const QString& path) {
  const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  struct stat status {};
  const bool readable = ::stat(QFile::encodeName(clean).constData(), &status) == 0;
  const QString mtime = readable ? modificationText(status) : QStringLiteral("0.0");
  const qint64 size = readable ? static_cast<qint64>(status.st_size) : 0;
  return clean + QStringLiteral("|mtime=") + mtime + QStringLiteral("|size=") +
         QString::number(size);
}

std::optional<QImage> ImageCache::loadImage(const QString& path) {
  // A drawing has no pixels of its own to shrink: it is drawn once at the side kept, as sharp
  // as the copy can be, rather than drawn four times as large and shrunk.
  if (const auto drawn = AutoTracer::drawVectorImage(path, kMaximumDimension)) {
    return thumbnailOf(*drawn);
  }
  // Any other file as tracing and filling load it, so every format opens alike everywhere.
  const auto image = AutoTracer::loadImage(path);
  if (!image || image->isNull()) return std::nullopt;
  return thumbnailOf(*image);
}

QImage ImageCache::thumbnailOf(const QImage& image) {
  // One pixel format for every entry, so its cost is the memory it really holds.
  return downscaled(image, kMaximumDimension).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage ImageCache::downscaled(const QImage& image, int maxDimension) {
  const int longer = std::max(image.width(), image.height());
  if (longer <= 0) return image;
  const double scale = static_cast<double>(std::max(maxDimension, 1)) / longer;
  if (scale >= 1) return image;
  return image.scaled(scaledSide(image.width(), scale), scaledSide(image.height(), scale),
                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

qint64 ImageCache::cost(const QImage& image) {
  return qint64{image.width()} * image.height() * 4;
}

}  // namespace glimra

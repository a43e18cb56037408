#include "ui/canvas/sheet_background_image.h"

#include <QPointer>

#include "geometry/auto_tracer.h"
#include "library/image_cache.h"

namespace glimra {

SheetBackgroundImage::SheetBackgroundImage(QObject* parent) : QObject(parent) {}

SheetBackgroundImage::~SheetBackgroundImage() {
  worker_.waitForDone();
}

void SheetBackgroundImage::show(const std::optional<std::string>& path) {
  const QString file = path ? QString::fromStdString(*path) : QString();
  const QString key = file.isEmpty() ? QString() : ImageCache::cacheKey(file);
  if (key == key_) return;
  key_ = key;
  image_ = QImage();
  loading_ = !key.isEmpty();
  emit changed();
  if (loading_) load(file, key);
}

QCoro::Task<void> SheetBackgroundImage::load(QString path, QString key) {
  const QPointer<SheetBackgroundImage> self(this);
  QImage loaded = co_await worker_.run([path] {
    const auto image = AutoTracer::loadImage(path);
    if (!image || image->isNull()) return QImage();
    return ImageCache::downscaled(*image, kMaximumDimension)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  });
  // A newer file took its place meanwhile.
  if (!self || self->key_ != key) co_return;
  self->image_ = std::move(loaded);
  self->loading_ = false;
  emit self->changed();
}

}  // namespace glimra

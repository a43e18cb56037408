#include "ui/canvas/sheet_background_image.h"

#include <QPointer>

#include "geometry/auto_tracer.h"
#include "library/image_cache.h"
#include "model/sheet_background_path.h"

namespace glimra {

SheetBackgroundImage::SheetBackgroundImage(QObject* parent) : QObject(parent) {}

SheetBackgroundImage::~SheetBackgroundImage() {
  worker_.waitForDone();
}

void SheetBackgroundImage::show(const SheetSettings& settings, const std::string& defaultPath) {
  // Which file is shown is told on the worker: telling whether the sheet's own file is an image
  // reads it, and the window's thread reads no image file. Here only the state of the files it
  // may be is looked at.
  QString key;
  const auto& own = settings.backgroundOverridePath;
  if (own && !own->empty()) key += ImageCache::cacheKey(QString::fromStdString(*own));
  if (settings.backgroundUsesGlobalDefault && !defaultPath.empty()) {
    key += u'\n' + ImageCache::cacheKey(QString::fromStdString(defaultPath));
  }
  if (key == key_) return;
  key_ = key;
  image_ = QImage();
  loading_ = !key.isEmpty();
  emit changed();
  if (loading_) load(settings, defaultPath, key);
}

QCoro::Task<void> SheetBackgroundImage::load(SheetSettings settings, std::string defaultPath,
                                             QString key) {
  const QPointer<SheetBackgroundImage> self(this);
  QImage loaded =
      co_await worker_.run([settings = std::move(settings), defaultPath = std::move(defaultPath)] {
        const auto path = sheetBackgroundImagePath(settings, defaultPath);
        if (!path) return QImage();
        const auto image = AutoTracer::loadImage(QString::fromStdString(*path));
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

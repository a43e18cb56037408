/*
 * Paints an image that arrives asynchronously from the cache, with a spinning indicator in its
 * place until then. Showing and painting both compare the file's cache key with the last one
 * loaded, and a difference starts load(), which drops the old image, awaits the cache and
 * repaints. Whether image_ is set decides both what is painted and, together with visibility,
 * whether the timer that advances spinStep_ runs.
 */
#include "library/cached_sticker_image.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <utility>

namespace glimra {
namespace {

constexpr int kSpinnerDiameter = 12;  // a mini indicator
constexpr int kSpinnerSteps = 12;
// Twelve steps of 80 ms make one full turn in 960 ms.
constexpr int kSpinnerInterval = 80;  // ms per step

}  // namespace

CachedStickerImage::CachedStickerImage(QString url, ContentMode contentMode,
                                       bool preserveAspectRatio, QWidget* parent, ImageCache& cache)
    : QWidget(parent),
      url_(std::move(url)),
      contentMode_(contentMode),
      preserveAspectRatio_(preserveAspectRatio),
      cache_(&cache) {
  spinTimer_.setInterval(kSpinnerInterval);
  connect(&spinTimer_, &QTimer::timeout, this, [this] {
    spinStep_ = (spinStep_ + 1) % kSpinnerSteps;
    update();
  });
}

CachedStickerImage::~CachedStickerImage() = default;

// An image of 200 x 100 in a frame of 100 x 100 has the scales 0.5 and 1. Fit takes 0.5 and gives
// 100 x 50, starting 25 below the frame's top; fill takes 1 and gives 200 x 100, starting 50 left
// of the frame.
QRectF CachedStickerImage::imageRect(QSizeF imageSize, QRectF frame, ContentMode mode,
                                     bool preserveAspectRatio) {
  // An empty image size also ends here, as it would divide by zero below.
  if (!preserveAspectRatio || imageSize.isEmpty()) return frame;
  const double widthScale = frame.width() / imageSize.width();
  const double heightScale = frame.height() / imageSize.height();
  const double scale = mode == ContentMode::fit ? std::min(widthScale, heightScale)
                                                : std::max(widthScale, heightScale);
  const QSizeF size = imageSize * scale;
  return QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void CachedStickerImage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  reloadIfKeyChanged();
  updateSpinner();
}

void CachedStickerImage::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateSpinner();
}

void CachedStickerImage::paintEvent(QPaintEvent*) {
  // Comes before image_ is tested: load() runs up to its first wait before it returns, so this
  // same paint no longer shows the picture of a rewritten file.
  reloadIfKeyChanged();
  QPainter painter(this);
  if (!image_) {
    painter.fillRect(rect(), palette().color(QPalette::Base));
    paintBusyIndicator(painter);
    return;
  }
  // Filling crops to the frame; fitting never draws outside it anyway.
  painter.setClipRect(rect());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(imageRect(image_->size(), rect(), contentMode_, preserveAspectRatio_), *image_);
}

void CachedStickerImage::reloadIfKeyChanged() {
  const QString key = ImageCache::cacheKey(url_);
  if (key == loadedKey_) return;
  // Recorded before the load starts, so the paints that follow while it runs do not start another.
  // A file that failed to load is therefore tried again only once its key changes.
  loadedKey_ = key;
  load();
}

QCoro::Task<void> CachedStickerImage::load() {
  const std::uint64_t run = ++loadRun_;
  image_.reset();
  updateSpinner();
  update();
  // The widget can be destroyed while the coroutine waits, so after the wait members are reached
  // through this pointer, once it has been checked.
  const QPointer<CachedStickerImage> self(this);
  const QPointer<ImageCache> cache = cache_;
  if (!cache) co_return;
  std::optional<QImage> loaded = co_await cache->image(url_);
  // A newer load (the file changed again) or a closed view makes this result stale.
  if (!self || self->loadRun_ != run) co_return;
  self->image_ = std::move(loaded);
  self->updateSpinner();
  self->update();
}

void CachedStickerImage::updateSpinner() {
  const bool spinning = isVisible() && !image_;
  // Starting a running timer would begin its interval anew, so it is left alone when active.
  if (spinning && !spinTimer_.isActive()) spinTimer_.start();
  if (!spinning) spinTimer_.stop();
}

void CachedStickerImage::paintBusyIndicator(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(0.5);
  painter.translate(QRectF(rect()).center());
  painter.rotate(360.0 * spinStep_ / kSpinnerSteps);
  const QColor ink = palette().color(QPalette::WindowText);
  constexpr double outer = kSpinnerDiameter / 2.0;
  constexpr double inner = outer / 2.0;
  // Spokes that fade behind the leading one, as a small spinning indicator does.
  for (int spoke = 0; spoke < kSpinnerSteps; ++spoke) {
    QColor color = ink;
    // Opacity falls from 1 at the leading spoke to 1 - 0.75 * 11 / 12, about 0.31, at the last.
    // The negative turn below puts each fainter spoke behind the direction of spin.
    color.setAlphaF(static_cast<float>(1.0 - 0.75 * spoke / kSpinnerSteps));
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
    painter.rotate(-360.0 / kSpinnerSteps);
  }
  painter.restore();
}

}  // namespace glimra

#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "library/image_cache.h"

namespace glimra {

// Shows one image file through the thumbnail cache: the control background with a small
// busy indicator until the image arrives, then the image. The file's cache key is checked
// whenever the view is shown or painted; a changed key (the file was rewritten) loads the
// image again. A file that cannot be loaded keeps the indicator.
class CachedStickerImage : public QWidget {
  Q_OBJECT

 public:
  // Fit shows the whole image inside the frame; fill covers the frame, cropping the rest.
  enum class ContentMode { fit, fill };

  CachedStickerImage(QString url, ContentMode contentMode, bool preserveAspectRatio,
                     QWidget* parent = nullptr, ImageCache& cache = ImageCache::shared());
  ~CachedStickerImage() override;

  const QString& url() const { return url_; }
  ContentMode contentMode() const { return contentMode_; }
  bool preservesAspectRatio() const { return preserveAspectRatio_; }

  // What the view shows: the image from the cache, or nothing while it loads.
  const std::optional<QImage>& image() const { return image_; }
  bool isShowingBusyIndicator() const { return !image_.has_value(); }

  // Where the image is drawn inside `frame`.
  static QRectF imageRect(QSizeF imageSize, QRectF frame, ContentMode mode,
                          bool preserveAspectRatio);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Starts a new load when the file's key differs from the one last loaded.
  void reloadIfKeyChanged();
  QCoro::Task<void> load();
  void updateSpinner();
  void paintBusyIndicator(QPainter& painter) const;

  const QString url_;
  const ContentMode contentMode_;
  const bool preserveAspectRatio_;
  QPointer<ImageCache> cache_;
  std::optional<QImage> image_;
  QString loadedKey_;
  // Each load's number; only the latest one may set the image.
  std::uint64_t loadRun_ = 0;
  QTimer spinTimer_;
  int spinStep_ = 0;
};

}  // namespace glimra

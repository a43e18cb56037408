#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <functional>
#include <string>
#include <unordered_map>

#include "library/drawing_image_cache.h"

namespace glimra {

class ImageCache;

// The sticker images the canvas shows, from the shared image cache, and drawings zoomed in
// beyond their thumbnails drawn at the zoom by a cache of the canvas's own. Painting takes
// what has arrived and never waits for or reads a file: a first request starts a load in the
// background and gives a null image (or the smaller picture at hand) until it arrives.
class PlacementImages : public QObject {
  Q_OBJECT

 public:
  explicit PlacementImages(ImageCache& cache, QObject* parent = nullptr);

  // The image of the file; null while it loads or when it cannot be read.
  QImage image(const std::string& path);
  // The same for drawing `drawnSize(its size)` device pixels large. A drawing (SVG) drawn
  // larger than its thumbnail is drawn afresh at about that size (once `mayDraw`: not while
  // a zoom moves) and shown so once that arrives; until then the largest picture of it at hand.
  QImage image(const std::string& path, const std::function<QSizeF(QSizeF)>& drawnSize,
               bool mayDraw);
  // Looks at every file asked for again: one rewritten since its load is loaded again.
  void refresh();
  // Whether every file asked for, and every drawing drawn larger, has arrived or failed.
  bool isSettled() const;

 signals:
  void arrived();

 private:
  struct Entry {
    QString key;  // the file's state when it was asked for
    QImage image;
    bool loading = false;
    bool drawing = false;  // a vector drawing, which may be drawn larger
    int drawingSide = 0;   // the side it is being drawn at; 0 when none is
    // The side it was last drawn at: drawn once at a zoom, a drawing the cache has let go since
    // is not drawn again, so that more drawings in view than the cache holds do not go on
    // pushing each other out.
    int drawnSide = 0;
    bool drawFailed = false;
  };

  QCoro::Task<void> load(std::string path, QString key);
  QCoro::Task<void> draw(std::string path, QString key, int side);

  QPointer<ImageCache> cache_;
  DrawingImageCache drawings_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace glimra

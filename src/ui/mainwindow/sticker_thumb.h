#pragma once

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <optional>

#include "model/sticker.h"
#include "ui/kit/appearance.h"

class QPainter;

namespace glimra {

// One library sticker in a group's grid: a square glass card with the sticker's image.
// The group list draws the cards and handles their clicks, drags and menus; this is how one
// card looks and what it drags.
struct StickerThumb {
  static constexpr double kCornerRadius = 8;
  static constexpr double kImageInset = 8;
  static constexpr double kHoverScale = 1.025;
  static constexpr int kDragPreviewSize = 96;

  bool selected = false;
  bool hovered = false;
  bool hasFile = false;
  const QImage* image = nullptr;  // the cached thumbnail; none while it loads

  // Where the image goes in a card drawn into `cell` (not hovered).
  static QRectF imageBox(const QRectF& cell);

  // Draws the card into `cell` (the grid cell), grown about its centre while hovered. A
  // `chrome` drawn beforehand by chromeImage for this card's look and size is copied instead
  // of drawing the glass and borders again.
  void paint(QPainter& painter, const QRectF& cell, Appearance appearance,
             const QImage* chrome = nullptr) const;
  // The glass and borders of the card in `rect`, without its image.
  void paintChrome(QPainter& painter, const QRectF& rect, Appearance appearance) const;
  QImage chromeImage(QSizeF size, qreal devicePixelRatio, Appearance appearance) const;

  // The picture under the pointer while the sticker is dragged: its card's `thumbnail`
  // fitted into 96 by 96, the photo symbol while there is none (it loads, or the file cannot
  // be read), and a null pixmap (the platform's own) for a sticker without an image file. The
  // drag begins on the window's thread, which never reads an image file: a file that stalls
  // would hold the window, so the picture is the one the card already shows.
  static QPixmap dragPreview(const Sticker& sticker, const std::optional<QImage>& thumbnail);
};

}  // namespace glimra

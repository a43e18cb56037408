#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace glimra {

// One line of text fitted into a width: first shrunk, down to `minimumScale` of its size,
// then cut with an ellipsis.
struct FittedText {
  QString text;
  qreal scale = 1;

  static FittedText fit(const QFont& font, const QString& text, qreal width, qreal minimumScale);

  // Draws the fitted line in `rect` with `alignment`, in the painter's current pen.
  void draw(QPainter& painter, const QFont& font, const QRectF& rect,
            Qt::Alignment alignment) const;
};

// The kit's fonts: sizes are in points as the interface measures them (one point is one
// device-independent pixel).
QFont systemFont(qreal size, QFont::Weight weight);
// "JetBrains Mono"; the font system substitutes another monospaced face when it is missing.
QFont monoFont(qreal size, QFont::Weight weight);

}  // namespace glimra

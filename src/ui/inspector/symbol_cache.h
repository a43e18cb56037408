#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <map>
#include <tuple>

namespace glimra {

// The symbols one widget paints, rendered once per name, size, colour and pixel ratio: a
// refresh repaints the pane's buttons, and rendering their SVGs again each time costs more
// than the refresh itself.
class SymbolCache {
 public:
  const QImage& image(const QString& name, qreal size, const QColor& color, qreal devicePixelRatio);

 private:
  using Key = std::tuple<QString, qreal, QRgb, qreal>;
  std::map<Key, QImage> images_;
};

}  // namespace glimra

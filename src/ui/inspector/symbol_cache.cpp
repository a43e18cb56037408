/*
 * Looks an image up by its exact key and renders it on a miss. Entries are never dropped, and
 * std::map keeps returned references valid as others are added.
 */
#include "ui/inspector/symbol_cache.h"

#include "ui/kit/symbol_image.h"

namespace glimra {

const QImage& SymbolCache::image(const QString& name, qreal size, const QColor& color,
                                 qreal devicePixelRatio) {
  const Key key{name, size, color.rgba(), devicePixelRatio};
  auto found = images_.find(key);
  if (found == images_.end()) {
    found = images_.emplace(key, symbolImage(name, size, color, devicePixelRatio)).first;
  }
  return found->second;
}

}  // namespace glimra

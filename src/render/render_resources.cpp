/*
 * Returns fixed paths into the Qt resource system and opens nothing, so an absent file shows only
 * when a caller reads it.
 */
#include "render/render_resources.h"

namespace glimra::RenderResources {

QString peelGlyphPath() {
  return QStringLiteral(":/render/peel.svg");
}

QString photoSymbolPath() {
  return QStringLiteral(":/render/symbols/photo.svg");
}

QString templatePlaceholderPath() {
  return QStringLiteral(":/render/template-placeholder.png");
}

}  // namespace glimra::RenderResources

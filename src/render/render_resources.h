#pragma once

#include <QString>

// The bundled files the print renderers draw, compiled into the program as Qt resources so
// they are found the same way from the build tree and from an installed copy.
namespace glimra::RenderResources {

// The peel glyph drawn on every peel tab of the print JPEG.
QString peelGlyphPath();

// The single-colour photo symbol of the template placeholder card.
QString photoSymbolPath();

// The optional picture that stands for an empty template slot; the file may be absent from
// the bundle, and callers then draw the card.
QString templatePlaceholderPath();

}  // namespace glimra::RenderResources

#pragma once

#include <QByteArray>

#include "thumbnailer/embedded_preview.h"

namespace glimra {

// A preview is used only when it decodes as a PNG image of a sane size; its bytes are
// handed on unchanged wherever they already serve.

// The stored preview for showing at its own size.
EmbeddedPreview fullPreview(const QByteArray& png);

// A thumbnail of at most `size` pixels a side: the stored bytes when the preview fits,
// else the preview scaled down to fit, keeping its shape, as a new PNG.
EmbeddedPreview thumbnailPreview(const QByteArray& png, int size);

}  // namespace glimra

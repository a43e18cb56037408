#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

#include "model/geometry_types.h"

// HEIC and other HEIF files, which Qt's image plugins do not read. Like every image, they are
// decoded from the file's bytes in memory (ImageFileBytes), never read by a decoder itself.
namespace glimra::HeifImage {

// Whether the bytes start like a HEIF container libheif can decode.
bool isHeif(const QByteArray& bytes);

// The primary image's stored size, read from the container's boxes without decoding; nothing
// when they are not all in `bytes` (the beginning of a file whose boxes come after its data).
std::optional<Size> pixelSize(const QByteArray& bytes);

// The primary image decoded to straight-alpha RGBA; a null image when the bytes do not
// decode or its stored size exceeds `maximumPixels`, so a hostile header cannot make us
// allocate without bound.
QImage decode(const QByteArray& bytes, qint64 maximumPixels);

}  // namespace glimra::HeifImage

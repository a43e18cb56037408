#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "model/geometry_types.h"

// HEIC and other HEIF files, which Qt's image plugins do not read.
namespace glimra::HeifImage {

// Whether the file starts like a HEIF container libheif can decode.
bool isHeif(const QString& path);

// The primary image's stored size, read from the container's boxes without decoding.
std::optional<Size> pixelSize(const QString& path);

// The primary image decoded to straight-alpha RGBA; a null image when the file cannot be
// read or its stored size exceeds `maximumPixels`, so a hostile header cannot make us
// allocate without bound.
QImage decode(const QString& path, qint64 maximumPixels);

}  // namespace glimra::HeifImage

#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace glimra {

// The image as PNG bytes; nothing when it is null or encoding fails.
std::optional<QByteArray> pngData(const QImage& image);

}  // namespace glimra

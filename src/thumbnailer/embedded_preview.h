#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>

namespace glimra {

// A saved file's preview PNG, or why it gives none.
struct EmbeddedPreview {
  QByteArray png;
  std::string error;  // empty when `png` is the preview

  bool ok() const { return error.empty(); }
};

// File managers start a thumbnailer for every file in a folder; larger files are refused
// without reading them.
inline constexpr qint64 kMaxSavedFileBytes = qint64{512} << 20;
// The application writes previews of a few hundred pixels; this leaves room for far larger
// ones while keeping a hostile file from filling memory.
inline constexpr std::size_t kMaxPreviewBytes = std::size_t{32} << 20;

// Reads the preview that the saved layout, template or sticker package at `path` carries,
// streaming through the file rather than loading it.
EmbeddedPreview readEmbeddedPreview(const QString& path);

}  // namespace glimra

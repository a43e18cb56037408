#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace glimra {

// A document names its sheet background by path, and that path comes from the file: a shared
// document could name any file on the reader's disk. Whoever draws the background or embeds
// it in a saved document goes through this check, so only a real image is ever used and
// nothing else can be copied into a document the user later passes on.
inline constexpr qint64 kMaxBackgroundImageFileBytes = qint64{64} << 20;

// The file's bytes when `path` names a regular file (after following links) of 1 byte to
// 64 MiB whose content decodes as an image; nothing otherwise.
std::optional<QByteArray> readBackgroundImageFile(const QString& path);
bool isUsableBackgroundImageFile(const QString& path);

// Whether a file name extension taken from outside input may shape a file name: 1 to 10
// ASCII letters or digits.
bool isSafeFileExtension(std::string_view extension);

}  // namespace glimra

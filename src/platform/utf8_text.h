#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace glimra {

// `bytes` as text when they are valid UTF-8 to their last byte; nothing when any byte is not,
// and nothing when they end inside a character.
std::optional<QString> strictUtf8Text(QByteArrayView bytes);

}  // namespace glimra

#pragma once

#include <QString>

#include "platform/json.h"

namespace glimra {

// Documents and packages are JSON files: written pretty-printed with sorted keys through a
// temporary file, read whole up to a size cap so a huge file fails with a clear message
// instead of exhausting memory.
inline constexpr qint64 kMaxJsonFileBytes = qint64{512} << 20;

// Throws FileError.
void writeJsonFile(const QString& path, json::Ordered value);

// Throws FileError (unreadable, too large) or json::DecodeError (not JSON).
json::Value readJsonFile(const QString& path, qint64 maxBytes = kMaxJsonFileBytes);

}  // namespace glimra

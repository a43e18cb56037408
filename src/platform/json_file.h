#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/file_fingerprint.h"
#include "platform/file_io.h"
#include "platform/json.h"

namespace glimra {

// Documents and packages are JSON files: written pretty-printed with sorted keys through a
// temporary file, read whole up to a size cap so a huge file fails with a clear message
// instead of exhausting memory.
inline constexpr qint64 kMaxJsonFileBytes = qint64{512} << 20;

// The file as written, its digest worked out from the bytes as they are written; nothing when
// it is gone at once. Throws FileError, also when `givenUp`, asked before each piece, says the
// file is no longer wanted: a large file then stops at once and leaves nothing of itself.
// `place` as for writeFileAtomically. The value's stand-ins are written as the texts of
// `kept` (see json::standIn).
std::optional<FileFingerprint> writeJsonFile(const QString& path, json::Ordered value,
                                             const std::function<bool()>& givenUp = {},
                                             const PlaceFile& place = {},
                                             const json::Kept& kept = {},
                                             Durability durability = Durability::synced);

// Throws FileError (unreadable, too large) or json::DecodeError (not JSON).
json::Value readJsonFile(const QString& path, qint64 maxBytes = kMaxJsonFileBytes);
// The same, giving the file as it was read in `asRead`, its digest worked out from the bytes
// read rather than by reading the file again.
json::Value readJsonFile(const QString& path, FileFingerprint& asRead,
                         qint64 maxBytes = kMaxJsonFileBytes);

}  // namespace glimra

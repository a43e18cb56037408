#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>

#include "platform/file_fingerprint.h"
#include "platform/file_io.h"
#include "platform/json.h"

namespace glimra {

// Documents and packages are JSON files: written pretty-printed with sorted keys through a
// temporary file, and read as the text comes in, the embedded images' text given back as it
// is parsed. No cap on a file's size: a layout embeds as many photos as the user places, and
// whatever is saved must open again. Each part of the text is capped instead, so a hostile file
// fails with a clear message rather than exhausting memory: the text outside the embedded
// images (which becomes values many times its size), and each string.
inline constexpr qint64 kNoFileCap = std::numeric_limits<qint64>::max();
inline constexpr std::size_t kMaxJsonStructureBytes = std::size_t{512} << 20;
// The base64 text of the largest file read whole, which a save may embed.
inline constexpr std::size_t kMaxJsonStringBytes =
    (static_cast<std::size_t>(kMaxWholeFileBytes) + 2) / 3 * 4;

// The file as written, its digest worked out from the bytes as they are written; nothing when
// it is gone at once. Throws FileError, also when `givenUp`, asked before each piece, says the
// file is no longer wanted: a large file then stops at once and leaves nothing of itself.
// `place` and `check` as for writeFileAtomically. The value's stand-ins are written as the texts of
// `kept` (see json::standIn).
std::optional<FileFingerprint> writeJsonFile(const QString& path, json::Ordered value,
                                             const std::function<bool()>& givenUp = {},
                                             const PlaceFile& place = {},
                                             const json::Kept& kept = {},
                                             Durability durability = Durability::synced,
                                             const CheckFile& check = {});

// Throws FileError (unreadable, or larger than `maxBytes`; a file that reports no size, as
// those of /proc do, is read up to kMaxJsonStructureBytes) or json::DecodeError (not JSON, or
// past a cap above).
json::Value readJsonFile(const QString& path, qint64 maxBytes = kNoFileCap);
// The same, giving the file as it was read in `asRead`, its digest worked out from the bytes
// read rather than by reading the file again.
json::Value readJsonFile(const QString& path, FileFingerprint& asRead,
                         qint64 maxBytes = kNoFileCap);
// The same with the embedded images left out: each long text that reads as base64 is only
// checked, and stands as an empty text; any other stays. For a look at whether a file reads
// as what it should, which then holds none of its images.
json::Value readJsonFileImagesLeftOut(const QString& path);

}  // namespace glimra

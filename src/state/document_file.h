#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "model/session_document.h"
#include "model/sheet_settings.h"
#include "platform/file_fingerprint.h"
#include "platform/file_io.h"
#include "platform/json.h"

namespace glimra {

// The sheet's preview for a saved layout or template; throws a FileError with the user's text
// when none could be made, since neither may be written without one.
QByteArray requireSheetPreview(const std::optional<QByteArray>& preview);

// Writes the layout or template and checks that the file is there; throws a FileError with the
// user's text otherwise, when given up (see writeJsonFile), and when what was written does not
// read back (see checkWrittenLayout), which then leaves the file there as it was. The file as
// written.
// `place` and `durability` as for writeFileAtomically.
std::optional<FileFingerprint> writeDocumentFile(const SessionDocument& document,
                                                 const QString& path,
                                                 const std::function<bool()>& givenUp = {},
                                                 const PlaceFile& place = {},
                                                 Durability durability = Durability::synced);
// The same for a layout or template already coded, its stand-ins written as the texts of
// `kept` (see json::standIn).
std::optional<FileFingerprint> writeDocumentFile(json::Ordered document, const QString& path,
                                                 const std::function<bool()>& givenUp = {},
                                                 const PlaceFile& place = {},
                                                 const json::Kept& kept = {});

// The sheet settings with the background image embedded when they name a usable image (read
// from disk now).
SheetSettings withEmbeddedBackground(SheetSettings settings);

}  // namespace glimra

#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/sticker.h"
#include "model/sticker_library.h"
#include "platform/dialogs.h"
#include "platform/uuid.h"
#include "state/library_rules.h"

class QMimeData;
class QRectF;

namespace glimra {

// The plain rules behind the library sidebar, its groups and its thumbnails: texts, what a
// drop accepts, where a reordered group lands and what a destructive command asks first.

// --- Wording -----------------------------------------------------------------------------------
// The sidebar speaks of stickers when the sheet's media cuts and of images otherwise.
QString importMenuTooltip(bool mediaCuts);
QString emptyLibraryTitle(bool mediaCuts);
// The thumbnail's tooltip: the name and how to place it.
QString stickerThumbTooltip(const std::string& name);
// The line under the library's title while files are imported: "Importing 3 of 200", then
// " · 2 failed" when files could not be imported.
QString importProgressText(qsizetype done, qsizetype total, qsizetype failed);
// The line under it while the imports wait for files whose reads do not answer (a share that
// stopped answering), named by their file names, a few of them: empty when they wait for none.
QString importWaitingText(const QStringList& files);
// The sum of the sticker counts of every group.
std::size_t totalStickerCount(const StickerLibrary& library);

// --- Drops -------------------------------------------------------------------------------------
// The lower-case file extensions a drop on the library accepts.
const std::set<QString>& libraryDropExtensions();
// What a dropped URL asks the library to import.
// A folder has no accepted extension and is ignored, like any other file the library cannot take.
enum class DroppedItemKind { ignored, file };
DroppedItemKind droppedItemKind(const QString& localPath, bool isDirectory);
// The local paths of the file URLs a drag carries, in order (links and text are left out).
QStringList droppedFilePaths(const QMimeData& data);
// The sticker a drop onto a group would move: the sticker type's ID, else plain text that is
// a UUID once trimmed of white space and line breaks.
std::optional<Uuid> droppedStickerID(const QMimeData& data);

// --- Group reorder -----------------------------------------------------------------------------
// The drag in progress over the group list; both set while a header is dragged.
struct GroupReorderDrag {
  std::optional<Uuid> draggingGroupID;
  std::optional<long long> groupInsertIndex;
  bool active() const { return draggingGroupID && groupInsertIndex; }
};

// The insertion index for a pointer at `y`: the position, in the unchanged list, of the first
// group other than the dragged one whose header's middle lies below `y`; the number of groups
// when none does. Groups without a reported header frame are passed over.
long long insertionIndex(const StickerLibrary& library, const std::optional<Uuid>& draggingGroupID,
                         const std::map<Uuid, QRectF>& headerFrames, double y);
// Where the insertion line is drawn, or nothing when the drop would not move the group or the
// frame it needs is not known.
std::optional<double> insertionLineY(const StickerLibrary& library, const GroupReorderDrag& drag,
                                     const std::map<Uuid, QRectF>& headerFrames,
                                     const std::map<Uuid, QRectF>& groupFrames);
// Whether the dragged group would be put before `groupID` (after it, for the last group).
bool isReorderTarget(const StickerLibrary& library, const GroupReorderDrag& drag,
                     const Uuid& groupID);

}  // namespace glimra

/*
 * Works out the sidebar's texts, sorts out what a drop carries and turns pointer positions into
 * places in the group list. The functions keep no state between calls; they work from their
 * arguments and one constant set of extensions. For file drops, one function collects local paths
 * without looking at their type, and another judges a path by its extension. For reordering, an
 * insertion index counts positions in the list with the dragged group still in it, and both the
 * line and the target highlight read it that way. The pointer and the header frames must share one
 * coordinate system.
 */
#include "ui/mainwindow/library_sidebar_rules.h"

#include <QFileInfo>
#include <QMimeData>
#include <QRectF>
#include <QUrl>
#include <algorithm>

#include "state/placement_clip.h"

namespace glimra {
namespace {

// Rows above and below the insertion line: the list's spacing and half the header's padding.
constexpr double kLineGap = 12 + 8;

}  // namespace

QString importMenuTooltip(bool mediaCuts) {
  return mediaCuts ? QStringLiteral("Import stickers") : QStringLiteral("Import images");
}

QString importProgressText(qsizetype done, qsizetype total, qsizetype failed) {
  QString text = QStringLiteral("Importing %1 of %2").arg(done).arg(total);
  if (failed > 0) text += QStringLiteral(" \u00B7 %1 failed").arg(failed);
  return text;
}

QString importWaitingText(const QStringList& files) {
  if (files.isEmpty()) return {};
  if (files.size() == 1) {
    return QStringLiteral("Waiting for %1, which does not answer")
        .arg(QFileInfo(files.front()).fileName());
  }
  constexpr qsizetype kNamed = 3;
  QStringList named;
  for (qsizetype i = 0; i < std::min(kNamed, files.size()); ++i)
    named << QFileInfo(files[i]).fileName();
  // The names are filled in last and the tail is appended afterwards, so a "%1" in a file name is
  // never taken for a placeholder. Five files give three names, then " and 2 more".
  QString text = QStringLiteral("Waiting for %1 files that do not answer: %2")
                     .arg(files.size())
                     .arg(named.join(QStringLiteral(", ")));
  if (files.size() > kNamed) text += QStringLiteral(" and %1 more").arg(files.size() - kNamed);
  return text;
}

QString emptyLibraryTitle(bool mediaCuts) {
  return mediaCuts ? QStringLiteral("No stickers yet") : QStringLiteral("No images yet");
}

QString stickerThumbTooltip(const std::string& name) {
  return QString::fromStdString(name) + QStringLiteral(" - double-click to add");
}

std::size_t totalStickerCount(const StickerLibrary& library) {
  std::size_t count = 0;
  for (const StickerGroup& group : library) count += group.stickers.size();
  return count;
}

const std::set<QString>& libraryDropExtensions() {
  static const std::set<QString> extensions{"png",  "jpg", "jpeg", "heic", "webp",
                                            "tiff", "bmp", "svg",  "glim", "glimlib"};
  return extensions;
}

DroppedItemKind droppedItemKind(const QString& localPath, bool isDirectory) {
  if (localPath.isEmpty()) return DroppedItemKind::ignored;
  if (isDirectory) return DroppedItemKind::ignored;
  // Only the part after the last dot counts, in any case: "a.b.PNG" gives "png". A name without a
  // dot gives an empty suffix, which is not in the set.
  const QString extension = QFileInfo(localPath).suffix().toLower();
  return libraryDropExtensions().contains(extension) ? DroppedItemKind::file
                                                     : DroppedItemKind::ignored;
}

QStringList droppedFilePaths(const QMimeData& data) {
  QStringList paths;
  if (!data.hasUrls()) return paths;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile());
  }
  return paths;
}

std::optional<Uuid> droppedStickerID(const QMimeData& data) {
  // When the sticker type is present its result is final, even if it yields no ID; the text is not
  // tried after it.
  if (data.hasFormat(PlacementClip::kStickerIDMimeType)) return stickerIDFromMimeData(data);
  if (!data.hasText()) return std::nullopt;
  const QString text = data.text().trimmed();
  if (text.size() > 64) return std::nullopt;
  return Uuid::parse(text.toStdString());
}

// With header middles at 20, 120 and 220 and the first group dragged, y = 100 gives 1, y = 150
// gives 2 and y = 300 gives 3. A pointer exactly on a middle counts as past it.
long long insertionIndex(const StickerLibrary& library, const std::optional<Uuid>& draggingGroupID,
                         const std::map<Uuid, QRectF>& headerFrames, double y) {
  for (std::size_t i = 0; i < library.size(); ++i) {
    const Uuid& id = library[i].id;
    if (id == draggingGroupID) continue;
    const auto frame = headerFrames.find(id);
    if (frame == headerFrames.end()) continue;
    if (frame->second.center().y() > y) return static_cast<long long>(i);
  }
  return static_cast<long long>(library.size());
}

std::optional<double> insertionLineY(const StickerLibrary& library, const GroupReorderDrag& drag,
                                     const std::map<Uuid, QRectF>& headerFrames,
                                     const std::map<Uuid, QRectF>& groupFrames) {
  if (!drag.active()) return std::nullopt;
  const auto position = library.groupIndex(*drag.draggingGroupID);
  if (!position) return std::nullopt;
  const long long index = *drag.groupInsertIndex;
  const auto p = static_cast<long long>(*position);
  // The dragged group still holds its place in the list, so for a group at 1 both index 1 (before
  // itself) and index 2 (just after itself) leave the order unchanged.
  if (index == p || index == p + 1) return std::nullopt;
  const auto count = static_cast<long long>(library.size());
  if (index >= 0 && index < count) {
    const auto frame = headerFrames.find(library[static_cast<std::size_t>(index)].id);
    if (frame == headerFrames.end()) return std::nullopt;
    return frame->second.top() - kLineGap;
  }
  // Past the last group the line hangs below the whole group, not just its header: a bottom at 400
  // gives 420. The dragged group was found above, so the list has a last element.
  const auto frame = groupFrames.find(library.back().id);
  if (frame == groupFrames.end()) return std::nullopt;
  return frame->second.bottom() + kLineGap;
}

bool isReorderTarget(const StickerLibrary& library, const GroupReorderDrag& drag,
                     const Uuid& groupID) {
  // The empty check keeps back() below valid. With three groups, index 2 and index 3 both mark the
  // last one.
  if (!drag.active() || library.empty()) return false;
  const long long index = *drag.groupInsertIndex;
  if (index >= 0 && index < static_cast<long long>(library.size())) {
    return library[static_cast<std::size_t>(index)].id == groupID;
  }
  return library.back().id == groupID;
}

}  // namespace glimra

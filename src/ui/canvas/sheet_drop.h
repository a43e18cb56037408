#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "model/geometry_types.h"
#include "platform/uuid.h"
#include "state/document_work.h"
#include "ui/kit/window_context.h"

class QMimeData;

namespace glimra {

class SourceReads;

// One thing dropped on the sheet, read out of the drag's data while it was valid.
struct SheetDropItem {
  enum class Kind {
    stickerID,  // a library sticker's id, or plain text that may hold one
    file        // an image or a one-sticker package, by its local path
  };

  Kind kind = Kind::stickerID;
  QString text;  // the id's text, or the file's path

  friend bool operator==(const SheetDropItem&, const SheetDropItem&) = default;
};

// The sheet as a drop target: a library sticker dragged from the sidebar, image files and
// sticker packages from the file manager, and plain text naming a sticker. Each item becomes
// a placement centred on the drop point, as its own undo step: the drag's data is read at
// once, then one item is placed per turn of the event loop.
class SheetDrop : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kStickerIDMimeType = "com.glimra.sticker-id";

  // Files and packages go into the context's library; each placement is a step of its undo
  // manager.
  explicit SheetDrop(const WindowContext& context, QObject* parent = nullptr);

  // Whether the sheet takes this drag now: not while panning or in a locked layout.
  bool accepts(const QMimeData& data) const;
  // A sticker or text drag (rather than files), for the highlight.
  static bool isStickerDrag(const QMimeData& data);
  // What the drag carries, in the order it is tried: the sticker id, else every file with
  // an image or package extension, else the text. Empty when nothing matches.
  static std::vector<SheetDropItem> itemsOf(const QMimeData& data);

  // Takes the drop at `location` (sheet points). False when it is refused or carries
  // nothing the sheet takes (which is logged).
  bool perform(const QMimeData& data, Point location);

  // Whether dropped items are still waiting or being imported.
  bool isBusy() const { return !queue_.empty() || running_ > 0; }

 signals:
  // The last waiting item has been handled.
  void settled();

 private:
  struct Pending {
    SheetDropItem item;
    Point location;
    Size sheetSize;
    // The item's token on the document it was dropped on, placed only on it: held until the
    // item is placed or given up, so that a question asked meanwhile sees it.
    std::shared_ptr<const DocumentWork::Hold> work;
    // The files of one drop are read as one source: a share that stops answering holds only
    // that drop's reads.
    std::shared_ptr<SourceReads> source;
  };
  using WorkHold = std::shared_ptr<const DocumentWork::Hold>;

  // Panning and a locked layout refuse every drop.
  bool isRefused() const;
  static bool carriesAnything(const QMimeData& data);
  void scheduleNext();
  void handleNext();
  // Adds the placement as an undo step of its own, unless another document has replaced the
  // one `work` began on meanwhile.
  void placeAsOwnStep(const Uuid& stickerID, Point location, Size size, WorkHold work);
  void placeSticker(const Pending& item);
  // An image file or a sticker package: its sticker joins the library whichever document is
  // open by then.
  void placeFile(const Pending& item);
  void finishOne();

  AppState& state_;
  LibraryManager& libraryManager_;
  UndoManager& undoManager_;
  std::deque<Pending> queue_;
  bool scheduled_ = false;
  int running_ = 0;
};

}  // namespace glimra

#include "ui/canvas/sheet_drop.h"

#include <qcoro/qcorotask.h>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "library/library_manager.h"
#include "platform/line_logger.h"
#include "platform/source_reads.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/canvas_view.h"

namespace glimra {
namespace {

constexpr double kDropDPI = 300;

const QStringList& imageExtensions() {
  static const QStringList extensions{"png", "jpg", "jpeg", "heic", "webp", "tiff", "bmp", "svg"};
  return extensions;
}

bool isPackage(const QString& path) {
  return QFileInfo(path).suffix().toLower() == QLatin1String("glim");
}

bool takesExtension(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return imageExtensions().contains(suffix) || suffix == QLatin1String("glim");
}

void logDrop(const std::string& line) {
  logLine("[SheetDrop] " + line);
}

// Only files on this machine can become stickers; a web address alone is not something to drop.
bool hasFileURL(const QMimeData& data) {
  if (!data.hasUrls()) return false;
  const QList<QUrl> urls = data.urls();
  return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

// Text of its own: Qt also reports a drag that carries only addresses as text.
bool hasPlainText(const QMimeData& data) {
  return data.hasFormat(QStringLiteral("text/plain"));
}

Size currentSheetSize(const AppState& state) {
  return {state.sheetWidthPx(), state.sheetHeightPx()};
}

}  // namespace

SheetDrop::SheetDrop(const WindowContext& context, QObject* parent)
    : QObject(parent),
      state_(context.state),
      libraryManager_(context.library),
      undoManager_(context.undoManager) {}

bool SheetDrop::isStickerDrag(const QMimeData& data) {
  return data.hasFormat(QLatin1String(kStickerIDMimeType)) || hasPlainText(data);
}

bool SheetDrop::isRefused() const {
  const CanvasView& view = state_.canvasView();
  return view.isCanvasPanMode() || view.isCanvasPanSpaceHeld() || state_.layoutLocked();
}

bool SheetDrop::carriesAnything(const QMimeData& data) {
  return data.hasFormat(QLatin1String(kStickerIDMimeType)) || hasFileURL(data) ||
         hasPlainText(data);
}

bool SheetDrop::accepts(const QMimeData& data) const {
  return !isRefused() && carriesAnything(data);
}

std::vector<SheetDropItem> SheetDrop::itemsOf(const QMimeData& data) {
  if (data.hasFormat(QLatin1String(kStickerIDMimeType))) {
    return {{SheetDropItem::Kind::stickerID,
             QString::fromUtf8(data.data(QLatin1String(kStickerIDMimeType)))}};
  }
  if (hasFileURL(data)) {
    std::vector<SheetDropItem> files;
    for (const QUrl& url : data.urls()) {
      if (!url.isLocalFile()) continue;
      const QString path = url.toLocalFile();
      if (takesExtension(path)) files.push_back({SheetDropItem::Kind::file, path});
    }
    return files;
  }
  if (hasPlainText(data)) return {{SheetDropItem::Kind::stickerID, data.text()}};
  return {};
}

bool SheetDrop::perform(const QMimeData& data, Point location) {
  if (isRefused()) return false;
  if (!carriesAnything(data)) {
    logDrop("Rejected sheet drop: no matching provider");
    return false;
  }
  // Files of other kinds are left out quietly; the drop itself was taken.
  const std::shared_ptr<SourceReads> source = SourceReads::make(state_.clock());
  for (const SheetDropItem& item : itemsOf(data)) {
    queue_.push_back({item, location, currentSheetSize(state_),
                      std::make_shared<const DocumentWork::Hold>(state_.holdDocumentWork()),
                      source});
  }
  scheduleNext();
  return true;
}

void SheetDrop::scheduleNext() {
  if (scheduled_ || queue_.empty()) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, &SheetDrop::handleNext);
}

void SheetDrop::handleNext() {
  scheduled_ = false;
  if (queue_.empty()) return;
  const Pending next = queue_.front();
  queue_.pop_front();
  ++running_;
  if (next.item.kind == SheetDropItem::Kind::stickerID) {
    placeSticker(next);
  } else {
    placeFile(next);
  }
  scheduleNext();
}

void SheetDrop::finishOne() {
  --running_;
  if (!isBusy()) emit settled();
}

void SheetDrop::placeAsOwnStep(const Uuid& stickerID, Point location, Size size, WorkHold work) {
  if (!work->isForOpenDocument()) return;
  // Two imports may finish in one turn of the event loop, whose edits would make one step:
  // a placement waits until the step before it is closed, then makes its own.
  if (undoManager_.groupingLevel() > 0) {
    ++running_;
    QTimer::singleShot(0, this, [this, stickerID, location, size, work] {
      placeAsOwnStep(stickerID, location, size, work);
      finishOne();
    });
    return;
  }
  const DocumentWork::Hold::Landing landing(*work);
  undoManager_.beginGrouping();
  state_.addSticker(stickerID, location, size, &undoManager_);
  undoManager_.endGrouping();
}

void SheetDrop::placeSticker(const Pending& item) {
  const std::optional<Uuid> id = Uuid::parse(item.item.text.trimmed().toStdString());
  const Sticker* sticker = id ? state_.sticker(*id) : nullptr;
  if (sticker && item.work->isForOpenDocument()) {
    const DocumentWork::Hold::Landing landing(*item.work);
    state_.addSticker(sticker->id, item.location,
                      sticker->initialPlacementSize(item.sheetSize, false, kDropDPI),
                      &undoManager_);
  }
  finishOne();
}

void SheetDrop::placeFile(const Pending& item) {
  // Read, stored and traced on the workers, so that a large photo or a package still being
  // written never holds up the window; the placement follows once the sticker is there.
  [](QPointer<SheetDrop> self, QString path, Point location, WorkHold work,
     std::shared_ptr<SourceReads> source) -> QCoro::Task<void> {
    const bool package = isPackage(path);
    LibraryManager& library = self->libraryManager_;
    std::optional<Sticker> sticker;
    try {
      sticker = co_await (package ? library.adoptDroppedPackage(path, self->state_)
                                  : library.importDroppedImage(path, self->state_, source));
    } catch (const std::exception&) {
      // A package whose image could not be copied into the library is left as one not read.
    }
    if (!self) co_return;
    if (sticker) {
      self->placeAsOwnStep(
          sticker->id, location,
          sticker->initialPlacementSize(currentSheetSize(self->state_), false, kDropDPI),
          std::move(work));
    } else if (package) {
      logDrop("Failed to read .glim package at " + path.toStdString());
    }
    self->finishOne();
  }(this, item.item.text, item.location, item.work, item.source);
}

}  // namespace glimra

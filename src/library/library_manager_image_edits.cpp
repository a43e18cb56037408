// Edits of a sticker's image: Replace Image, Remove Background and Fill Background. Each
// writes a new file beside the automatic library file, points the sticker at it and records
// one undo step that puts the whole previous sticker back; no edit deletes an image.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

#include "geometry/auto_tracer.h"
#include "geometry/background_filler.h"
#include "geometry/background_remover.h"
#include "library/image_cache.h"
#include "library/library_manager.h"
#include "library/scan_count.h"
#include "model/sheet_units.h"
#include "platform/app_paths.h"
#include "platform/app_pools.h"
#include "platform/dialogs.h"
#include "platform/undo_manager.h"
#include "platform/worker_pool.h"
#include "state/app_state.h"

namespace glimra {
namespace {

constexpr double kGrowthTolerance = 1e-4;

// What an edit puts after its image's name: a hyphen and eight hexadecimal digits, so that the
// images of two edits never meet, and the edits' images are told apart in the data folder.
QString editedImageTag() {
  return QLatin1Char('-') + QString::fromStdString(Uuid::random().text()).left(8);
}

Point remapped(Point point, const BackgroundFiller::Result& fill) {
  const double w0 = fill.imageWidth;
  const double h0 = fill.imageHeight;
  const double w = fill.canvasWidth;
  const double h = fill.canvasHeight;
  return Point{(point.x * w0 + fill.leftOffset) / w,
               (point.y * h0 + (h - h0 - fill.bottomOffset)) / h};
}

CutPath remapped(CutPath path, const BackgroundFiller::Result& fill) {
  for (Subpath& subpath : path.subpaths) {
    for (CutNode& node : subpath.nodes) {
      node.point = remapped(node.point, fill);
      if (node.inHandle) node.inHandle = remapped(*node.inHandle, fill);
      if (node.outHandle) node.outHandle = remapped(*node.outHandle, fill);
    }
  }
  return path;
}

// The largest size of the proportion `aspect` (width / height) inside `size`, so a box brought
// to it runs into no neighbour it did not reach before.
Size withinInProportion(Size size, double aspect) {
  if (!(aspect > 0) || !(size.height > 0)) return size;
  if (size.width / size.height > aspect) return {size.height * aspect, size.height};
  return {size.width, size.width / aspect};
}

// Points the sticker at a new image file with that file's fingerprint, shown as `name`.
void pointAtImage(Sticker& sticker, const QString& path, const std::optional<std::string>& hash,
                  const std::string& name) {
  sticker.fileURL = path.toStdString();
  sticker.sourceFileName = name;
  sticker.sourceFileHash = hash;
}

// Points the sticker at an edited copy of its image. The copy's file name is ours (the
// image's name, a number, ".png"); the user still sees the name of the image they chose.
void pointAtEditedImage(Sticker& sticker, const QString& path,
                        const std::optional<std::string>& hash) {
  const std::string name = sticker.sourceFileName
                               ? *sticker.sourceFileName
                               : QFileInfo(QString::fromStdString(sticker.fileURL.value_or("")))
                                     .fileName()
                                     .toStdString();
  pointAtImage(sticker, path, hash, name);
}

}  // namespace

void LibraryManager::emptyThumbnailCache() {
  ImageCache::shared().invalidate();
}

QString LibraryManager::editedImageURL(const QString& source) {
  const QString stem = QFileInfo(source).completeBaseName();
  return applicationFolder() + QLatin1Char('/') + stem + editedImageTag() + QStringLiteral(".png");
}

bool LibraryManager::isEditedImageName(const QString& fileName) {
  // The image's own name, the tag, and the extension of an image the library takes.
  static const QRegularExpression edited(
      QStringLiteral("^.+-[0-9A-F]{8}\\.(png|jpe?g|heic|webp|tiff?|bmp|svg)$"),
      QRegularExpression::CaseInsensitiveOption);
  return edited.match(fileName).hasMatch();
}

void LibraryManager::restoreSticker(const Sticker& sticker, const QString& actionName,
                                    UndoManager* undoManager) {
  if (!state_) return;
  const Sticker* found = state_->sticker(sticker.id);
  if (!found) return;
  const Sticker current = *found;
  state_->updateSticker(sticker.id, [&](Sticker& target) { target = sticker; });
  state_->markDirtyIfPlaced(sticker.id);
  registerGuardedUndo(*this, undoManager, actionName,
                      [current, actionName, undoManager](LibraryManager& self) {
                        self.restoreSticker(current, actionName, undoManager);
                      });
  setIsDirty(true);
}

// --- Replace Image ---------------------------------------------------------------------------

void LibraryManager::replaceImage(const Uuid& stickerID, std::optional<Uuid> placementID,
                                  UndoManager* undoManager) {
  if (!state_ || !state_->sticker(stickerID) || state_->dialogs() == nullptr) return;
  OpenPanel panel;
  panel.title = QStringLiteral("Replace Image\u2026");
  panel.allowedSuffixes = {"png", "jpg", "jpeg", "heic", "webp", "tiff", "tif", "bmp", "svg"};
  const QStringList chosen = state_->dialogs()->chooseFilesToOpen(panel);
  if (chosen.isEmpty() || chosen.front().isEmpty() || !state_) return;
  const QFileInfo source(chosen.front());

  const QString folder = applicationDataDirectory();
  if (!QDir().mkpath(folder)) {
    showError(QStringLiteral("The folder \u201C%1\u201D could not be created.").arg(folder));
    return;
  }
  const QString extension = source.suffix().isEmpty() ? QStringLiteral("png") : source.suffix();
  const QString copy = folder + QLatin1Char('/') + source.completeBaseName() + editedImageTag() +
                       QLatin1Char('.') + extension;
  QFile original(source.absoluteFilePath());
  if (!original.copy(copy)) {
    showError(QStringLiteral("\u201C%1\u201D could not be copied: %2")
                  .arg(source.fileName(), original.errorString()));
    return;
  }

  AppState& state = *state_;
  Uuid target = stickerID;
  if (placementID) {
    const Sticker* sticker = state.sticker(stickerID);
    const auto local =
        sticker != nullptr ? state.documentAssetStickerID(*placementID, *sticker) : std::nullopt;
    if (!local) {
      QFile::remove(copy);
      return;
    }
    target = *local;
  }
  const Sticker* found = state.sticker(target);
  if (!found) return;
  const Sticker undoValue = *found;

  emptyThumbnailCache();
  const auto hash = fileSHA256Hex(copy);
  const bool changed = state.updateSticker(target, [&](Sticker& sticker) {
    pointAtImage(sticker, copy, hash, source.fileName().toStdString());
    sticker.thumbnailURL.reset();
    sticker.isPlaceholder = false;
  });
  if (!changed) return;
  state.markDirty();
  registerGuardedUndo(*this, undoManager, QStringLiteral("Replace Image"),
                      [undoValue, undoManager](LibraryManager& self) {
                        self.restoreSticker(undoValue, QStringLiteral("Replace Image"),
                                            undoManager);
                      });
  setIsDirty(true);
}

// --- Remove Background -----------------------------------------------------------------------

QCoro::Task<void> LibraryManager::removeBackground(Uuid stickerID, UndoManager* undoManager) {
  if (!state_) co_return;
  const Sticker* found = state_->sticker(stickerID);
  if (!found || !found->fileURL || backgroundRemovals_.contains(stickerID)) co_return;
  const Sticker undoValue = *found;
  // The cut-out changes the layout's file when the sticker is on its sheet: "Save changes?"
  // asks about it then, and its Save waits.
  const DocumentWork::Hold work =
      state_->holdStickerWork(DocumentWork::Kind::backgroundRemoved, stickerID);
  // A quit waits for the cut-out, so its file is listed or removed before the window goes.
  const CountedWork::Ticket edit = imageEdits_.begin();
  const QString image = QString::fromStdString(*undoValue.fileURL);
  QPointer<LibraryManager> self(this);
  QPointer<UndoManager> undo(undoManager);
  const ScanCount scan(this);

  const CancelToken cancel;
  const std::uint64_t run = ++lastBackgroundRemoval_;
  backgroundRemovals_.emplace(stickerID,
                              BackgroundRemoval{run, BackgroundRemovalStep::cuttingOut, cancel});
  emit backgroundRemovalsChanged();
  const QString output = editedImageURL(image);
  const auto end = qScopeGuard([self, stickerID, run, cancel, output] {
    // A stopped run leaves nothing behind, not even the file it may have written: nothing
    // points at it.
    if (cancel.isCancelled()) QFile::remove(output);
    if (!self) return;
    self->setBackgroundRemovalStep(stickerID, run, std::nullopt);
    self->segmenterIdle_.start();
  });
  // The photo may still be on its way from the launch.
  co_await awaitLaunchImagesOf({undoValue});
  if (!self || cancel.isCancelled()) co_return;
  QImage cutOut;
  try {
    cutOut = co_await BackgroundRemover::removeBackground(image, output, subjectSegmenter_, cancel);
  } catch (const std::exception& error) {
    if (self && !cancel.isCancelled()) showError(QString::fromStdString(error.what()));
    co_return;
  }
  if (!self || cancel.isCancelled()) co_return;
  setBackgroundRemovalStep(stickerID, run, BackgroundRemovalStep::tracing);

  // The cut-out in memory serves the outline, the fingerprint and the thumbnail the canvas and
  // the library show: the file just written is not read back.
  struct Finished {
    CutPath outline;
    std::optional<std::string> hash;
    QImage thumbnail;
  };
  const Finished finished =
      co_await AutoTracer::shared().run([cutOut = std::move(cutOut), output, cancel] {
        if (cancel.isCancelled()) return Finished{};
        return Finished{standardImageTrace(cutOut), fileSHA256Hex(output),
                        ImageCache::thumbnailOf(cutOut)};
      });
  if (!self || cancel.isCancelled() || !state_) co_return;
  // A document's own sticker is that document's: once another has replaced it (the same file
  // opened again included), the cut-out belongs nowhere.
  if (!state_->sticker(stickerID) || !state_->mayChangeSticker(work, stickerID)) {
    QFile::remove(output);
    co_return;
  }
  const DocumentWork::Hold::Landing landing(work);
  emptyThumbnailCache();
  ImageCache::shared().insert(output, finished.thumbnail);
  state_->updateSticker(
      stickerID, [&](Sticker& sticker) { pointAtEditedImage(sticker, output, finished.hash); });
  applyTracedPath(finished.outline, output);
  // The sheet shows the cut-out now; a New, Open or Quit that dropped it unasked would lose it.
  state_->markDirtyIfPlaced(stickerID);
  registerGuardedUndo(*this, undo.data(), QStringLiteral("Remove Background"),
                      [undoValue, manager = undo.data()](LibraryManager& self) {
                        self.restoreSticker(undoValue, QStringLiteral("Remove Background"),
                                            manager);
                      });
  setIsDirty(true);
}

std::optional<LibraryManager::BackgroundRemovalStep> LibraryManager::backgroundRemovalStep(
    const Uuid& stickerID) const {
  const auto found = backgroundRemovals_.find(stickerID);
  if (found == backgroundRemovals_.end()) return std::nullopt;
  return found->second.step;
}

std::vector<Uuid> LibraryManager::stickersRemovingBackground() const {
  std::vector<Uuid> ids;
  for (const auto& [stickerID, removal] : backgroundRemovals_) ids.push_back(stickerID);
  return ids;
}

QString LibraryManager::backgroundRemovalText(BackgroundRemovalStep step) {
  switch (step) {
    case BackgroundRemovalStep::cuttingOut:
      return QStringLiteral("Removing Background\u2026");
    case BackgroundRemovalStep::tracing:
      return QStringLiteral("Tracing the Outline\u2026");
  }
  return {};
}

void LibraryManager::cancelBackgroundRemoval(const Uuid& stickerID) {
  const auto found = backgroundRemovals_.find(stickerID);
  if (found == backgroundRemovals_.end()) return;
  found->second.cancel.cancel();
  // The run is gone for the user at once; its worker stops at its next step.
  backgroundRemovals_.erase(found);
  emit backgroundRemovalsChanged();
}

void LibraryManager::setBackgroundRemovalStep(const Uuid& stickerID, std::uint64_t run,
                                              std::optional<BackgroundRemovalStep> step) {
  // A run the user cancelled has left already; the sticker may have a newer one.
  const auto found = backgroundRemovals_.find(stickerID);
  if (found == backgroundRemovals_.end() || found->second.run != run) return;
  if (step) {
    found->second.step = *step;
  } else {
    backgroundRemovals_.erase(found);
  }
  emit backgroundRemovalsChanged();
}

void LibraryManager::forgetSubjectNetwork() {
  subjectSegmenter_->release();
}

// --- Fill Background -------------------------------------------------------------------------

Size LibraryManager::placementSizeMM(const Sticker& sticker, const AppState& state) {
  for (const Placement& placement : state.placements()) {
    if (placement.stickerID == sticker.id) return placement.sizeMM();
  }
  const Size size = sticker.initialPlacementSize(Size{0, 0}, true, 300);
  return {size.width * kMMPerSheetPoint, size.height * kMMPerSheetPoint};
}

std::optional<CutPath> LibraryManager::resolvedCutPath(std::optional<Uuid> layerID,
                                                       const Sticker& sticker,
                                                       const AppState& state) {
  const StickerCutLayer* layer = nullptr;
  if (layerID) {
    for (const StickerCutLayer& candidate : sticker.cutLayers) {
      if (candidate.id == *layerID && candidate.visible) {
        layer = &candidate;
        break;
      }
    }
  }
  if (layer == nullptr) {
    for (const StickerCutLayer& candidate : sticker.cutLayers) {
      if (candidate.visible) {
        layer = &candidate;
        break;
      }
    }
  }
  if (layer == nullptr) return std::nullopt;
  return layer->resolvedPath(placementSizeMM(sticker, state));
}

void LibraryManager::restoreStickerAndPlacements(const Sticker& sticker,
                                                 std::vector<Placement> placements,
                                                 UndoManager* undoManager) {
  if (!state_) return;
  const Sticker* found = state_->sticker(sticker.id);
  const std::optional<Sticker> current = found ? std::optional<Sticker>(*found) : std::nullopt;
  std::vector<Placement> currentPlacements = state_->placements();
  if (found) state_->updateSticker(sticker.id, [&](Sticker& target) { target = sticker; });
  state_->setPlacements(std::move(placements));
  if (current) {
    registerGuardedUndo(*this, undoManager, QStringLiteral("Fill Background"),
                        [current = *current, currentPlacements, undoManager](LibraryManager& self) {
                          self.restoreStickerAndPlacements(current, currentPlacements, undoManager);
                        });
  }
  setIsDirty(true);
}

QCoro::Task<void> LibraryManager::fillBackground(Uuid stickerID, QColor color,
                                                 std::optional<Uuid> layerID,
                                                 UndoManager* undoManager) {
  if (!state_) co_return;
  const Sticker* found = state_->sticker(stickerID);
  if (!found || !found->fileURL) co_return;
  const QPointer<LibraryManager> self(this);
  const QPointer<UndoManager> undo(undoManager);
  // A quit waits for the fill, so its file is listed or removed before the window goes.
  const CountedWork::Ticket edit = imageEdits_.begin();
  if (isWritingLaunchImages()) {
    // The photo may still be on its way from the launch; the sticker is looked up again after.
    co_await awaitLaunchImagesOf({*found});
    if (!self || !state_) co_return;
    found = state_->sticker(stickerID);
    if (!found || !found->fileURL) co_return;
  }
  // The filled image lands on the document later when the sticker is on its sheet: "Save
  // changes?" asks about it meanwhile.
  const DocumentWork::Hold work =
      state_->holdStickerWork(DocumentWork::Kind::backgroundFilled, stickerID);
  const std::optional<std::string> imageURL = found->fileURL;
  const auto outline = resolvedCutPath(layerID, *found, *state_);
  // A drawing is stretched over its box as its cut is, while a picture covers its box in its
  // own proportion: the picture of a drawing is drawn in the proportion of the box its outline
  // is resolved at, and every box of the sticker is brought to the picture's once it lands.
  const bool drawing = found->imageIsDrawing();
  std::optional<double> drawingAspect;
  if (const Size box = placementSizeMM(*found, *state_); drawing && box.height > 0) {
    drawingAspect = box.width / box.height;
  }
  const QString image = QString::fromStdString(*imageURL);
  const ScanCount scan(this);

  // The photo is read, filled, written and synced on a worker: seconds for a large one, and
  // more on a slow disk, while the window goes on answering.
  struct Filled {
    BackgroundFiller::Result fill;
    std::optional<std::string> hash;
  };
  const QString output = editedImageURL(image);
  Filled filled;
  try {
    filled = co_await runOn(waitedWorkPool(), [image, output, color, outline, drawingAspect] {
      return Filled{BackgroundFiller::fill(image, output, color, outline, drawingAspect),
                    fileSHA256Hex(output)};
    });
  } catch (const std::exception& error) {
    if (self) showError(QString::fromStdString(error.what()));
    co_return;
  }
  // The fill was made of the image the sticker showed: one that shows another by now (filled
  // again, replaced, undone) or is no longer this document's keeps it, and the file goes.
  const Sticker* current = self && state_ ? state_->sticker(stickerID) : nullptr;
  if (!current || current->fileURL != imageURL || !state_->mayChangeSticker(work, stickerID)) {
    QFile::remove(output);
    co_return;
  }
  const DocumentWork::Hold::Landing landing(work);
  AppState& state = *state_;
  const Sticker undoValue = *current;
  const std::vector<Placement> placementsBefore = state.placements();
  const BackgroundFiller::Result& fill = filled.fill;
  const std::optional<std::string>& hash = filled.hash;
  emptyThumbnailCache();
  const double rx = fill.imageWidth > 0 ? double(fill.canvasWidth) / fill.imageWidth : 1;
  const double ry = fill.imageHeight > 0 ? double(fill.canvasHeight) / fill.imageHeight : 1;
  const bool grew = std::abs(rx - 1) > kGrowthTolerance || std::abs(ry - 1) > kGrowthTolerance;
  // The artwork keeps its size on the sheet on a grown canvas; the picture of a drawing keeps
  // on its cut only in its own proportion.
  const double pictureAspect = double(fill.canvasWidth) / std::max(fill.canvasHeight, 1);
  const auto resized = [&](Size size) {
    if (grew) size = Size{size.width * rx, size.height * ry};
    return drawing ? withinInProportion(size, pictureAspect) : size;
  };
  state.updateSticker(stickerID, [&](Sticker& sticker) {
    pointAtEditedImage(sticker, output, hash);
    if (sticker.preferredPlacementSize) {
      sticker.preferredPlacementSize = resized(*sticker.preferredPlacementSize);
    }
    if (!grew) return;
    for (StickerCutLayer& layer : sticker.cutLayers) {
      layer.path = remapped(layer.path, fill);
      if (layer.mergedOutlinePath)
        layer.mergedOutlinePath = remapped(*layer.mergedOutlinePath, fill);
    }
  });
  state.markDirtyIfPlaced(stickerID);
  const bool placed =
      std::any_of(state.placements().begin(), state.placements().end(),
                  [&](const Placement& placement) { return placement.stickerID == stickerID; });
  if ((grew || drawing) && placed) {
    state.updatePlacements([&](std::vector<Placement>& placements) {
      for (Placement& placement : placements) {
        if (placement.stickerID == stickerID) placement.size = resized(placement.size);
      }
    });
  }
  // Undo puts back the sticker and the placement sizes together, and so does its redo, so
  // the grown image never shows at the size of the old one.
  registerGuardedUndo(*this, undo.data(), QStringLiteral("Fill Background"),
                      [undoValue, placementsBefore, manager = undo.data()](LibraryManager& self) {
                        self.restoreStickerAndPlacements(undoValue, placementsBefore, manager);
                      });
  setIsDirty(true);
}

}  // namespace glimra

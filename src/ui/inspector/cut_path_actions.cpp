/*
 * Turns a choice of outline source into edits on a sticker's cut layers. For an SVG the file panel
 * comes first, and a cancelled or unusable file returns before anything is changed.
 * changePathSource() rewrites an existing layer, while addCutLayer() builds a new one, selects it
 * and registers its own undo step; both take outlines from reusableTrace() and loadSVGCutPath().
 * traceUnion() changes nothing itself: it hands back an outline for the caller to apply.
 */
#include "ui/inspector/cut_path_actions.h"

#include <QFile>
#include <QPointer>
#include <algorithm>

#include "library/library_manager.h"
#include "model/svg_import.h"
#include "platform/dialogs.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/inspector/cut_path_rules.h"

namespace glimra {

namespace {

using Kind = StickerCutLayer::Kind;

// A selected layer wins over the first one. With nothing selected and no layers the result is
// empty, and changePathSource() then does nothing.
std::optional<Uuid> targetLayerID(const AppState& state, const Sticker& sticker) {
  if (state.selectedCutLayerID()) return state.selectedCutLayerID();
  if (sticker.cutLayers.empty()) return std::nullopt;
  return sticker.cutLayers.front().id;
}

// The outline of the sticker's first traced layer that has one of its own.
std::optional<CutPath> reusableTrace(const Sticker& sticker) {
  for (const StickerCutLayer& layer : sticker.cutLayers) {
    // A traced layer that still holds the unit rectangle has no outline yet, since
    // changePathSource() and addCutLayer() store that rectangle when there is nothing to reuse.
    if (layer.kind == Kind::imageTrace && !(layer.path == CutPath::unitRectangle())) {
      return layer.path;
    }
  }
  return std::nullopt;
}

}  // namespace

double svgTargetAspect(const AppState& state, const std::optional<Uuid>& placementID) {
  const Placement* placement = placementID ? findPlacement(state, *placementID) : nullptr;
  // The floor of 1 keeps a zero or tiny height from blowing up the ratio: 50 by 25 gives 2, while
  // 50 by 0.5 gives 50 instead of 100.
  return placement ? placement->size.width / std::max(placement->size.height, 1.0) : 1;
}

std::optional<std::vector<Subpath>> loadSVGCutPath(AppState& state, double targetAspect) {
  Dialogs* dialogs = state.dialogs();
  if (dialogs == nullptr) return std::nullopt;
  OpenPanel panel;
  panel.title = QStringLiteral("Load Cut Path from SVG");
  panel.allowedSuffixes = {QStringLiteral("svg")};
  const QStringList chosen = dialogs->chooseFilesToOpen(panel);
  if (chosen.isEmpty()) return std::nullopt;

  std::optional<std::vector<Subpath>> subpaths;
  QFile file(chosen.front());
  // A file that cannot be opened leaves subpaths empty and so ends in the same alert as one
  // without paths.
  if (file.open(QIODevice::ReadOnly)) subpaths = importSVGCutPath(file.readAll(), targetAspect);
  if (subpaths) return subpaths;
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.message = QStringLiteral("Could Not Load SVG");
  alert.informativeText = QStringLiteral("No usable paths were found in the selected SVG file.");
  dialogs->runAlert(alert);
  return std::nullopt;
}

void changePathSource(AppState& state, LibraryManager& library, const Sticker& sticker,
                      const std::optional<Uuid>& placementID, Kind kind, UndoManager* undoManager) {
  const std::optional<Uuid> layerID = targetLayerID(state, sticker);
  if (!layerID) return;
  switch (kind) {
    case Kind::rectangle:
      state.resetCutPath(sticker.id, CutPath::unitRectangle(), QStringLiteral("Reset to Rectangle"),
                         undoManager);
      return;
    case Kind::ellipse:
      state.resetCutPath(sticker.id, CutPath::unitEllipse(), QStringLiteral("Reset to Ellipse"),
                         undoManager);
      return;
    case Kind::svg: {
      auto subpaths = loadSVGCutPath(state, svgTargetAspect(state, placementID));
      if (!subpaths) return;
      state.changeCutLayerSource(sticker.id, *layerID, Kind::svg, CutPath{std::move(*subpaths)},
                                 false, 0.0, QStringLiteral("Edit Path"), undoManager);
      return;
    }
    case Kind::imageTrace: {
      const std::optional<CutPath> reused = reusableTrace(sticker);
      state.changeCutLayerSource(sticker.id, *layerID, Kind::imageTrace,
                                 reused.value_or(CutPath::unitRectangle()), reused.has_value(),
                                 std::nullopt, QStringLiteral("Image Trace"), undoManager);
      // The layer already has its reused outline or the rectangle here. A retrace needs both the
      // library's state and the image's file; without either the rectangle stays.
      if (reused || library.state() == nullptr || !sticker.fileURL) return;
      library.retraceCutPath(QString::fromStdString(*sticker.fileURL), sticker, *library.state());
      return;
    }
  }
}

void addCutLayer(AppState& state, const Sticker& sticker, const std::optional<Uuid>& placementID,
                 Kind kind, UndoManager* undoManager) {
  CutPath path = CutPath::unitRectangle();
  if (kind == Kind::svg) {
    auto subpaths = loadSVGCutPath(state, svgTargetAspect(state, placementID));
    if (!subpaths) return;
    path = CutPath{std::move(*subpaths)};
  } else if (kind == Kind::ellipse) {
    path = CutPath::unitEllipse();
  } else if (kind == Kind::imageTrace) {
    path = reusableTrace(sticker).value_or(CutPath::unitRectangle());
  }
  // The file panel may have been open for a while, so the sticker is looked up again before a
  // layer is built for it.
  if (!state.sticker(sticker.id)) return;

  StickerCutLayer layer;
  layer.id = Uuid::random();
  // Counts the layers on hand, so a sticker with two gets "Cut 3". Selection and undo go by the
  // random id, not by this name.
  layer.name = "Cut " + std::to_string(sticker.cutLayers.size() + 1);
  layer.path = std::move(path);
  layer.visible = true;
  // A new layer takes over the first layer's cut style; a sticker's very first layer starts
  // without perf-cut.
  layer.perfCut = !sticker.cutLayers.empty() && sticker.cutLayers.front().perfCut;
  layer.cutMarginMM = 0;
  layer.appliesCutMargin = false;
  layer.cornerRadiusMM = 0;
  layer.kind = kind;
  layer.mergeSingleOutline = false;
  const Uuid layerID = layer.id;
  state.updateSticker(sticker.id, [&](Sticker& target) { target.cutLayers.push_back(layer); });
  state.setSelectedCutLayerID(layerID);
  state.markDirtyIfPlaced(sticker.id);
  // The step keeps the ids by value because the sticker reference and the local layer may be gone
  // by the time it runs.
  registerGuardedUndo(state, undoManager, QStringLiteral("Add Cut Layer"),
                      [stickerID = sticker.id, layerID, undoManager](AppState& self) {
                        self.deleteCutLayer(stickerID, layerID, undoManager);
                      });
}

void removePeelTabs(AppState& state, const Sticker& sticker, const Uuid& layerID,
                    UndoManager* undoManager) {
  // A copy, so that setPeelTab() can change the state's placements without disturbing this loop.
  const std::vector<Placement> placements = state.placements();
  for (const Placement& placement : placements) {
    if (placement.stickerID == sticker.id && isPeelTabOn(sticker, placement, layerID)) {
      state.setPeelTab(placement.id, std::nullopt, std::nullopt, undoManager);
    }
  }
}

void togglePathEditing(AppState& state, const Uuid& stickerID, const Uuid& placementID) {
  // The comparison also fails when nothing or another sticker is being edited, and editing then
  // starts on this one.
  if (state.editSession().pathEditStickerID() == stickerID) {
    state.editSession().endPathEditing();
    return;
  }
  state.beginPathEditing(stickerID, placementID);
}

// Sticker and placement come by value so that the coroutine's frame owns them across the wait. The
// state is only referred to, so it must stay alive until the trace has been started.
QCoro::Task<std::optional<CutPath>> traceUnion(AppState& state, Sticker sticker,
                                               Placement placement) {
  std::vector<CutPath> paths;
  for (const StickerCutLayer& layer : sticker.cutLayers) {
    if (layer.visible) paths.push_back(layer.path);
  }
  if (paths.empty()) co_return std::nullopt;
  // Factor 0: the outline of the shapes as they are, neither grown nor smoothed.
  co_return co_await state.traceOutlineInBackground(std::move(paths), placement.size, 0);
}

}  // namespace glimra

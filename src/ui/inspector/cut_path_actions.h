#pragma once

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "model/cut_path.h"
#include "model/placement.h"
#include "model/sticker.h"

namespace glimra {

class AppState;
class LibraryManager;
class UndoManager;

// The cut-layer edits that the layers and cut path sections share. Each acts through
// AppState's commands with the undo manager it is given.

// The width over the height (at least 1) of the placement, 1 when it is gone: the shape an
// imported SVG outline is fitted to.
double svgTargetAspect(const AppState& state, const std::optional<Uuid>& placementID);

// Asks for an SVG file and reads its outlines, fitted to `targetAspect`. Nothing when the
// user cancels; an unreadable or pathless file shows "Could Not Load SVG" first.
std::optional<std::vector<Subpath>> loadSVGCutPath(AppState& state, double targetAspect);

// Gives the sticker's selected layer (else its first) a new source. Every kind is one undo
// step that restores the layer whole. Image trace reuses a traced outline of the sticker or,
// having none, traces the image again in the background.
void changePathSource(AppState& state, LibraryManager& library, const Sticker& sticker,
                      const std::optional<Uuid>& placementID, StickerCutLayer::Kind kind,
                      UndoManager* undoManager);

// Appends a layer of the kind to the sticker and makes it the active one; "Add Cut Layer".
void addCutLayer(AppState& state, const Sticker& sticker, const std::optional<Uuid>& placementID,
                 StickerCutLayer::Kind kind, UndoManager* undoManager);

// Takes off the enabled peel tabs that the layer carries on the sticker's placements.
void removePeelTabs(AppState& state, const Sticker& sticker, const Uuid& layerID,
                    UndoManager* undoManager);

// Ends path editing when the sticker is being edited, else starts it on the placement.
void togglePathEditing(AppState& state, const Uuid& stickerID, const Uuid& placementID);

// Traces the union of the sticker's visible layers at the placement's size on the shared
// tracer; nothing when there are none or the trace finds no outline.
QCoro::Task<std::optional<CutPath>> traceUnion(AppState& state, Sticker sticker,
                                               Placement placement);

}  // namespace glimra

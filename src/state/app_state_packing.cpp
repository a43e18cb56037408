/*
 * Lays out the whole sheet, either by filling it afresh from the library or by rearranging the
 * placements already on it. Both entry points queue a pending edit whose coroutine runs a plan,
 * measures the cut outlines the plan lacked and plans again until it lands. A plan returns true
 * when it is finished, even with nothing to do, and false when measurements are missing; it must
 * not change the state before returning false, because it will be run again from the start.
 * Successive packs share autoPackedStickerIDs, which remembers the stickers already placed in the
 * current cycle through the library.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "geometry/sheet_packer.h"
#include "model/sheet_units.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "state/pack_cut_boxes.h"
#include "state/placements_undo.h"

namespace glimra {

namespace {

// Lower bounds in sheet points: packParameters raises smaller settings to them, so a gap of 0
// still packs with 2 points.
constexpr double kMinimumGap = 2;
constexpr double kMinimumMargin = 9.448818897637796;  // 2.5 mm
// Right of the built-in sheets, which are all 384 points wide.
constexpr double kBuiltInOverflowX = 384 + 32;

// Sheet settings converted to points. The default largestSide is the greatest double, so no
// sticker is scaled down unless a limit is set.
struct PackParameters {
  double width = 0;
  double height = 0;
  double gap = 0;
  double margin = 0;
  double largestSide = std::numeric_limits<double>::max();
  bool allowRotation = true;
};

// Puts the stickers' crop flags back and registers the return to the flags it replaced, so
// the packing's redo crops again. Unnamed, unlike the inspector's "Crop to Cut Line": the step
// it belongs to keeps the packing's name.
void restoreCropFlags(AppState& state, const std::map<Uuid, bool>& flags,
                      UndoManager* undoManager) {
  std::map<Uuid, bool> replaced;
  for (const auto& [stickerID, crop] : flags) {
    const auto location = state.locateSticker(stickerID);
    // A sticker deleted since the packing is skipped and also left out of the flags registered for
    // the way back.
    if (!location) continue;
    replaced.emplace(stickerID, state.library().stickerAt(*location).cropRasterToCutLine);
    state.updateSticker(
        *location, [wanted = crop](Sticker& sticker) { sticker.cropRasterToCutLine = wanted; });
    state.markDirtyIfPlaced(stickerID);
  }
  registerGuardedUndo(state, undoManager, [replaced, undoManager](AppState& self) {
    restoreCropFlags(self, replaced, undoManager);
  });
}

PackParameters packParameters(const SheetSettings& settings) {
  const Size sheet = settings.sizePoints();
  PackParameters result;
  result.width = sheet.width;
  result.height = sheet.height;
  result.gap = std::max(settings.stickerGapMM * kSheetPointsPerMM, kMinimumGap);
  // The left margin serves all four sides: the free area is the sheet less twice this value in
  // both directions.
  result.margin = std::max(settings.leftMarginMM * kSheetPointsPerMM, kMinimumMargin);
  if (settings.packMaxStickerSizeMM > 0) {
    result.largestSide = settings.packMaxStickerSizeMM * kSheetPointsPerMM;
  }
  result.allowRotation = settings.packAllowsRotation;
  return result;
}

// Returns copies, so packSheetWith can keep pointers into the result while it changes the
// library's own stickers.
std::vector<Sticker> allLibraryStickers(const StickerLibrary& library) {
  std::vector<Sticker> stickers;
  library.forEachSticker([&stickers](const Sticker& sticker) { stickers.push_back(sticker); });
  return stickers;
}

// Which inputs could stand on an empty sheet on their own: a sticker that never fits does
// not hold a pack cycle open.
std::set<Uuid> stickerIDsFittingEmptySheet(const std::vector<PackInput>& inputs,
                                           const PackParameters& p) {
  std::set<Uuid> fitting;
  const double freeWidth = p.width - 2 * p.margin;
  const double freeHeight = p.height - 2 * p.margin;
  // Written as a negation so that a NaN size, too, ends here with nothing fitting.
  if (!(freeWidth > 0) || !(freeHeight > 0)) return fitting;
  for (const PackInput& input : inputs) {
    const double w = input.footprintSize.width + p.gap;
    const double h = input.footprintSize.height + p.gap;
    // With a sheet of 384 by 576, a margin of 12 and a gap of 4, the free area is 360 by 552. A
    // footprint of 400 by 300 counts as 404 by 304: too wide upright, but turned it needs 304 by
    // 404 and fits if rotation is allowed.
    const bool upright = w <= freeWidth && h <= freeHeight;
    const bool turned = p.allowRotation && h <= freeWidth && w <= freeHeight;
    if (upright || turned) fitting.insert(input.stickerID);
  }
  return fitting;
}

// The rectangle the item's cut outline takes in its box, from the box's top-left.
Rect packCutBounds(const AppState& state, const Sticker& sticker, const Placement& placement,
                   PackCutBoxes& boxes) {
  const Size size = placement.size;
  const Rect whole{0, 0, size.width, size.height};
  if (!state.sheetSupportsCut()) return whole;
  const auto united = boxes.outlineUnion(sticker, placement);
  if (!united) return whole;
  // The union is measured from the box's centre, so half the size moves it to the top-left origin.
  // In a box of 100 by 60, a union starting at (-40, -20) becomes one starting at (10, 10).
  return {united->x + size.width / 2, united->y + size.height / 2, united->width, united->height};
}

// The box of the placement's cut outline around its centre, as turned on the sheet.
Rect overflowBounds(const AppState& state, const Placement& placement, PackCutBoxes& boxes) {
  const Size size = placement.size;
  const Rect fallback{-size.width / 2, -size.height / 2, size.width, size.height};
  const Sticker* found = state.sticker(placement.stickerID);
  if (!state.sheetSupportsCut() || !found) return fallback;
  const auto united = boxes.outlineUnion(*found, placement);
  if (!united) return fallback;
  const double angle = placement.rotation;
  // A practically unturned box is returned as it is, which spares it the rounding of the sine and
  // cosine.
  if (!(std::abs(angle) > 1e-9)) return *united;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  std::vector<Point> corners;
  for (const Point p :
       {Point{united->minX(), united->minY()}, Point{united->maxX(), united->minY()},
        Point{united->maxX(), united->maxY()}, Point{united->minX(), united->maxY()}}) {
    // Turns each corner about the centre; the result is the upright box around all four. A box of
    // 100 by 40 turned by a quarter becomes 40 by 100.
    corners.push_back({p.x * c - p.y * s, p.x * s + p.y * c});
  }
  return Rect::enclosing(corners);
}

}  // namespace

// True while a pack cycle is open: the set is emptied once every sticker that can fit has had its
// turn. IDs of stickers since deleted do not count.
bool AppState::hasUnpackedStickersRemaining() const {
  return std::any_of(autoPackedStickerIDs.begin(), autoPackedStickerIDs.end(),
                     [this](const Uuid& id) { return library_.contains(id); });
}

// Only queues the packing; the sheet changes when a plan lands. The closures hold the state and
// the undo manager weakly, as either may be gone by then.
void AppState::packSheet(bool shuffle, UndoManager* undoManager) {
  if (layoutLocked_) return;
  const QPointer<AppState> self(this);
  const QPointer<UndoManager> undo(undoManager);
  std::shared_ptr<PendingEdit> pending =
      givePendingEdit(DocumentWork::Kind::sheetPacked,
                      shuffle ? QStringLiteral("Shuffle Pack Sheet") : QStringLiteral("Pack Sheet"),
                      undoManager, [self, shuffle, undo] {
                        if (self) self->packSheet(shuffle, undo.data());
                      });
  cutEdits_.add(std::move(pending), [self, shuffle](PendingEdit& edit) {
    return packWhenMeasured(
        self, edit, [shuffle](AppState& state, PackCutBoxes& boxes, UndoManager* undoManager) {
          return state.packSheetWith(shuffle, boxes, undoManager);
        });
  });
}

void AppState::autoArrangeSheet(UndoManager* undoManager) {
  if (layoutLocked_ || placements_.empty()) return;
  const QPointer<AppState> self(this);
  const QPointer<UndoManager> undo(undoManager);
  std::shared_ptr<PendingEdit> pending =
      givePendingEdit(DocumentWork::Kind::sheetArranged, QStringLiteral("Auto-arrange Sheet"),
                      undoManager, [self, undo] {
                        if (self) self->autoArrangeSheet(undo.data());
                      });
  cutEdits_.add(std::move(pending), [self](PendingEdit& edit) {
    return packWhenMeasured(self, edit,
                            [](AppState& state, PackCutBoxes& boxes, UndoManager* undoManager) {
                              return state.autoArrangeSheetWith(boxes, undoManager);
                            });
  });
}

QCoro::Task<void> AppState::packWhenMeasured(
    QPointer<AppState> self, PendingEdit& edit,
    std::function<bool(AppState&, PackCutBoxes&, UndoManager*)> pack) {
  // The state is tested here before its pool is read, and again by the loop condition after each
  // suspension.
  if (!self) co_return;
  QThreadPool* const pool = self->cutPool_;
  PackCutBoxes boxes(pool == nullptr);
  // Each plan measures what it lacked and plans again from the sheet as it then stands, so an
  // edit made meanwhile is packed too; a packing undone or begun for another document lands
  // nowhere.
  while (self && !edit.isGivenUp() && !self->layoutLocked_) {
    // A plan's true result ends the loop whether it changed the sheet or found nothing to do;
    // false leads on to measuring.
    const bool landed =
        edit.land([&](UndoManager* undoManager) { return pack(*self, boxes, undoManager); });
    if (landed) co_return;
    // The boxes move into the job and come back by move, so the plan and the measuring never use
    // them at the same time.
    boxes = co_await resolvedOn(pool, [boxes = std::move(boxes)]() mutable {
      boxes.measureWanted();
      return std::move(boxes);
    });
  }
}

// Replaces the placements with a fresh packing. Without shuffle, successive calls work through the
// library: if 6 of 10 stickers fit, the next call takes the other 4, and once those are placed the
// cycle closes and the call after that starts with all 10 again.
bool AppState::packSheetWith(bool shuffle, PackCutBoxes& boxes, UndoManager* undoManager) {
  if (layoutLocked_) return true;
  const std::vector<Sticker> all = allLibraryStickers(library_);
  if (all.empty()) return true;

  std::vector<const Sticker*> candidates;
  if (shuffle) {
    for (const Sticker& sticker : all) candidates.push_back(&sticker);
    // Drawn anew on each plan, so the order that lands is that of the last attempt.
    std::shuffle(candidates.begin(), candidates.end(), std::mt19937(std::random_device{}()));
  } else {
    for (const Sticker& sticker : all) {
      if (!autoPackedStickerIDs.contains(sticker.id)) candidates.push_back(&sticker);
    }
    // Every sticker has had its turn, so the cycle starts over instead of packing an empty sheet.
    if (candidates.empty()) {
      for (const Sticker& sticker : all) candidates.push_back(&sticker);
    }
  }

  const PackParameters p = packParameters(sheetSettings_);
  std::vector<PackInput> inputs;
  inputs.reserve(candidates.size());
  for (const Sticker* sticker : candidates) {
    Size size = sticker->initialPlacementSize({p.width, p.height}, false, 300);
    const double larger = std::max(size.width, size.height);
    if (larger > p.largestSide) {
      // One factor for both sides keeps the proportions: 300 by 150 with a limit of 200 becomes
      // 200 by 100.
      const double scale = p.largestSide / larger;
      size = {size.width * scale, size.height * scale};
    }
    Placement provisional;
    provisional.id = Uuid::random();
    provisional.stickerID = sticker->id;
    provisional.size = size;
    applyDefaultPeelTab(provisional);
    const Rect cutBounds = packCutBounds(*this, *sticker, provisional, boxes);
    inputs.push_back(PackInput{
        .placementID = std::nullopt,
        .stickerID = sticker->id,
        .footprintSize = rotatedBounds(cutBounds, size, 0),
        .placementSize = size,
        .cutBounds = cutBounds,
        .quantity = 1,
        .rotation = 0,
    });
  }
  // Tested after the loop, so one measuring round covers everything the candidates lacked. Up to
  // here only local values have changed, which makes running the plan again harmless.
  if (!boxes.lacksNone()) return false;

  const auto outputs =
      packStickers(inputs, p.allowRotation, true, p.width, p.height, p.gap, p.margin);
  std::vector<Placement> packed = placementsFromPackOutputs(outputs);

  // One ID standing in two groups keeps the flag of its first sticker.
  std::map<Uuid, bool> cropFlags;
  for (const Sticker* sticker : candidates) {
    cropFlags.emplace(sticker->id, sticker->cropRasterToCutLine);
  }

  const bool cropDefault = defaults_->boolean("defaultCropRasterToCutLine").value_or(false);
  const bool singleOutlineDefault = defaults_->boolean("defaultSingleOutline").value_or(false);
  for (Placement& placement : packed) {
    applyDefaultPeelTab(placement);
    // Given no undo manager, since undoPackSheet puts the crop flags back as part of the packing's
    // own step.
    if (cropDefault) setCropToCutLine(true, placement.stickerID, nullptr);
    if (singleOutlineDefault) {
      if (const Sticker* found = sticker(placement.stickerID)) {
        const std::optional<Uuid> firstLayer =
            found->cutLayers.empty() ? std::nullopt
                                     : std::optional<Uuid>(found->cutLayers.front().id);
        setSingleOutline(true, found->id, firstLayer, undoManager);
      }
    }
  }

  // These copies must be taken before the set is updated below, or undo would bring back the old
  // placements with the new cycle.
  std::vector<Placement> placementsBefore = placements_;
  std::set<Uuid> selectionBefore = selection_;
  std::set<Uuid> packedBefore = autoPackedStickerIDs;

  // A shuffle takes all stickers regardless of the cycle, so it leaves the cycle's progress alone.
  if (!shuffle) {
    if (outputs.empty()) {
      // Nothing could be placed, so the next call starts again from the whole library.
      autoPackedStickerIDs.clear();
    } else {
      for (const PackOutput& output : outputs) autoPackedStickerIDs.insert(output.stickerID);
      // Only stickers that fit an empty sheet are waited for. One larger than the sheet would
      // otherwise keep the cycle from ever closing.
      const std::set<Uuid> fitting = stickerIDsFittingEmptySheet(inputs, p);
      const bool allPlaced = std::all_of(fitting.begin(), fitting.end(), [&](const Uuid& id) {
        return autoPackedStickerIDs.contains(id);
      });
      if (allPlaced) autoPackedStickerIDs.clear();
    }
  }

  registerRedoablePlacementsUndo(
      *this, undoManager,
      shuffle ? QStringLiteral("Shuffle Pack Sheet") : QStringLiteral("Pack Sheet"),
      [placements = std::move(placementsBefore), selection = std::move(selectionBefore),
       packedIDs = std::move(packedBefore), cropFlags, undoManager](AppState& self) {
        self.undoPackSheet(placements, selection, packedIDs, cropFlags, undoManager);
      });
  setPlacements(std::move(packed));
  setSelection({});
  return true;
}

// Puts back placements, selection and cycle progress together, then the crop flags, whose
// restoring registers its own way back.
void AppState::undoPackSheet(std::vector<Placement> placements, std::set<Uuid> selection,
                             std::set<Uuid> autoPackedIDs, const std::map<Uuid, bool>& cropFlags,
                             UndoManager* undoManager) {
  setPlacements(std::move(placements));
  setSelection(std::move(selection));
  autoPackedStickerIDs = std::move(autoPackedIDs);
  restoreCropFlags(*this, cropFlags, undoManager);
}

// Keeps every placement with its ID and size and changes only position and rotation. Unlike
// packing, it drops nothing that fails to fit.
bool AppState::autoArrangeSheetWith(PackCutBoxes& boxes, UndoManager* undoManager) {
  if (layoutLocked_ || placements_.empty()) return true;
  const PackParameters p = packParameters(sheetSettings_);

  std::vector<PackInput> inputs;
  for (const Placement& placement : placements_) {
    const Sticker* found = sticker(placement.stickerID);
    // A placement without its sticker cannot be packed, but it is not lost: the loop over all
    // placements below finds it missing from the result and moves it beside the sheet.
    if (!found) continue;
    const Rect cutBounds = packCutBounds(*this, *found, placement, boxes);
    inputs.push_back(PackInput{
        .placementID = placement.id,
        .stickerID = placement.stickerID,
        .footprintSize = rotatedBounds(cutBounds, placement.size, placement.rotation),
        .placementSize = placement.size,
        .cutBounds = cutBounds,
        .quantity = 1,
        .rotation = placement.rotation,
    });
  }
  if (inputs.empty()) return true;
  if (!boxes.lacksNone()) return false;

  const auto outputs =
      packStickers(inputs, p.allowRotation, false, p.width, p.height, p.gap, p.margin);
  // Keyed by placement ID, because the packer's results may be fewer than the placements and need
  // not follow their order.
  std::map<Uuid, Placement> packed;
  for (Placement& placement : placementsFromPackOutputs(outputs)) {
    packed.emplace(placement.id, std::move(placement));
  }

  // What does not fit, and what has lost its sticker, stands in a column right of the sheet.
  const double overflowX = sheetSettings_.mediaType == MediaType::custom
                               ? sheetSettings_.customWidthInches * kSheetPointsPerInch + 32
                               : kBuiltInOverflowX;
  double overflowY = p.margin;
  std::vector<Placement> arranged = placements_;
  for (Placement& placement : arranged) {
    if (const auto it = packed.find(placement.id); it != packed.end()) {
      placement.position = it->second.position;
      placement.rotation = it->second.rotation;
      continue;
    }
    const Rect bounds = overflowBounds(*this, placement, boxes);
    // Subtracting the box's minimum puts its edge, not its centre, on the column: with the column
    // at 416 and a box from -30 to 30, the centre goes to 446. The next item starts one gap below
    // this one.
    placement.position = {overflowX - bounds.minX(), overflowY - bounds.minY()};
    overflowY += bounds.height + p.gap;
  }

  // The column may have asked for outlines too. The new positions exist only in the local copy, so
  // the plan can still be given up here.
  if (!boxes.lacksNone()) return false;

  std::vector<Placement> before = placements_;
  setPlacements(std::move(arranged));
  registerRedoablePlacementsUndo(
      *this, undoManager, QStringLiteral("Auto-arrange Sheet"),
      [before = std::move(before)](AppState& self) { self.restorePlacements(before); });
  return true;
}

// Takes no selection, since arranging leaves the selection as it was.
void AppState::restorePlacements(std::vector<Placement> placements) {
  setPlacements(std::move(placements));
}

}  // namespace glimra

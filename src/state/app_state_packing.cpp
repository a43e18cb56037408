#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "geometry/placement_cut_resolver.h"
#include "geometry/sheet_packer.h"
#include "model/sheet_units.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "state/placements_undo.h"

namespace glimra {

namespace {

constexpr double kMinimumGap = 2;
constexpr double kMinimumMargin = 9.448818897637796;  // 2.5 mm
// Right of the built-in sheets, which are all 384 points wide.
constexpr double kBuiltInOverflowX = 384 + 32;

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
  result.margin = std::max(settings.leftMarginMM * kSheetPointsPerMM, kMinimumMargin);
  if (settings.packMaxStickerSizeMM > 0) {
    result.largestSide = settings.packMaxStickerSizeMM * kSheetPointsPerMM;
  }
  result.allowRotation = settings.packAllowsRotation;
  return result;
}

std::vector<Sticker> allLibraryStickers(const StickerLibrary& library) {
  std::vector<Sticker> stickers;
  library.forEachSticker([&stickers](const Sticker& sticker) { stickers.push_back(sticker); });
  return stickers;
}

// The union of the boxes of the item's cut outlines in a box of `size` centred on the
// origin; nothing when no outline has an extent.
std::optional<Rect> cutOutlineUnion(const Sticker& sticker, const Placement* placement, Size size) {
  std::vector<CutPath> paths;
  if (placement && placement->peelTab && placement->peelTab->enabled) {
    // The peel tab's cuts stick out of the layer's outline.
    for (auto& cut : PlacementCutResolver::resolvedCuts(*placement, sticker)) {
      paths.push_back(std::move(cut.path));
    }
  } else {
    paths = sticker.resolvedVisibleLayerPaths(
        {size.width * kMMPerSheetPoint, size.height * kMMPerSheetPoint});
  }
  std::optional<Rect> united;
  for (const CutPath& path : paths) {
    const Rect box = path.bounds(size);
    if (box.isNull() || !(box.width > 0) || !(box.height > 0)) continue;
    united = united ? united->united(box) : box;
  }
  if (!united || united->isNull() || !(united->width > 0) || !(united->height > 0)) {
    return std::nullopt;
  }
  return united;
}

// Which inputs could stand on an empty sheet on their own: a sticker that never fits does
// not hold a pack cycle open.
std::set<Uuid> stickerIDsFittingEmptySheet(const std::vector<PackInput>& inputs,
                                           const PackParameters& p) {
  std::set<Uuid> fitting;
  const double freeWidth = p.width - 2 * p.margin;
  const double freeHeight = p.height - 2 * p.margin;
  if (!(freeWidth > 0) || !(freeHeight > 0)) return fitting;
  for (const PackInput& input : inputs) {
    const double w = input.footprintSize.width + p.gap;
    const double h = input.footprintSize.height + p.gap;
    const bool upright = w <= freeWidth && h <= freeHeight;
    const bool turned = p.allowRotation && h <= freeWidth && w <= freeHeight;
    if (upright || turned) fitting.insert(input.stickerID);
  }
  return fitting;
}

}  // namespace

bool AppState::hasUnpackedStickersRemaining() const {
  return std::any_of(autoPackedStickerIDs.begin(), autoPackedStickerIDs.end(),
                     [this](const Uuid& id) { return library_.contains(id); });
}

Rect AppState::packCutBounds(const Sticker& sticker, const Placement* placement, Size size) const {
  const Rect whole{0, 0, size.width, size.height};
  if (!sheetSupportsCut()) return whole;
  const auto united = cutOutlineUnion(sticker, placement, size);
  if (!united) return whole;
  return {united->x + size.width / 2, united->y + size.height / 2, united->width, united->height};
}

Rect AppState::overflowBounds(const Placement& placement) const {
  const Size size = placement.size;
  const Rect fallback{-size.width / 2, -size.height / 2, size.width, size.height};
  const Sticker* found = sticker(placement.stickerID);
  if (!sheetSupportsCut() || !found) return fallback;
  const auto united = cutOutlineUnion(*found, &placement, size);
  if (!united) return fallback;
  const double angle = placement.rotation;
  if (!(std::abs(angle) > 1e-9)) return *united;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  std::vector<Point> corners;
  for (const Point p :
       {Point{united->minX(), united->minY()}, Point{united->maxX(), united->minY()},
        Point{united->maxX(), united->maxY()}, Point{united->minX(), united->maxY()}}) {
    corners.push_back({p.x * c - p.y * s, p.x * s + p.y * c});
  }
  return Rect::enclosing(corners);
}

void AppState::packSheet(bool shuffle, UndoManager* undoManager) {
  if (layoutLocked_) return;
  const std::vector<Sticker> all = allLibraryStickers(library_);
  if (all.empty()) return;

  std::vector<const Sticker*> candidates;
  if (shuffle) {
    for (const Sticker& sticker : all) candidates.push_back(&sticker);
    std::shuffle(candidates.begin(), candidates.end(), std::mt19937(std::random_device{}()));
  } else {
    for (const Sticker& sticker : all) {
      if (!autoPackedStickerIDs.contains(sticker.id)) candidates.push_back(&sticker);
    }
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
      const double scale = p.largestSide / larger;
      size = {size.width * scale, size.height * scale};
    }
    Placement provisional;
    provisional.id = Uuid::random();
    provisional.stickerID = sticker->id;
    provisional.size = size;
    applyDefaultPeelTab(provisional);
    const Rect cutBounds = packCutBounds(*sticker, &provisional, size);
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

  std::vector<Placement> placementsBefore = placements_;
  std::set<Uuid> selectionBefore = selection_;
  std::set<Uuid> packedBefore = autoPackedStickerIDs;

  if (!shuffle) {
    if (outputs.empty()) {
      autoPackedStickerIDs.clear();
    } else {
      for (const PackOutput& output : outputs) autoPackedStickerIDs.insert(output.stickerID);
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
}

void AppState::undoPackSheet(std::vector<Placement> placements, std::set<Uuid> selection,
                             std::set<Uuid> autoPackedIDs, const std::map<Uuid, bool>& cropFlags,
                             UndoManager* undoManager) {
  setPlacements(std::move(placements));
  setSelection(std::move(selection));
  autoPackedStickerIDs = std::move(autoPackedIDs);
  restoreCropFlags(*this, cropFlags, undoManager);
}

void AppState::autoArrangeSheet(UndoManager* undoManager) {
  if (layoutLocked_ || placements_.empty()) return;
  const PackParameters p = packParameters(sheetSettings_);

  std::vector<PackInput> inputs;
  for (const Placement& placement : placements_) {
    const Sticker* found = sticker(placement.stickerID);
    if (!found) continue;
    const Rect cutBounds = packCutBounds(*found, &placement, placement.size);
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
  if (inputs.empty()) return;

  const auto outputs =
      packStickers(inputs, p.allowRotation, false, p.width, p.height, p.gap, p.margin);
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
    const Rect bounds = overflowBounds(placement);
    placement.position = {overflowX - bounds.minX(), overflowY - bounds.minY()};
    overflowY += bounds.height + p.gap;
  }

  std::vector<Placement> before = placements_;
  setPlacements(std::move(arranged));
  registerRedoablePlacementsUndo(
      *this, undoManager, QStringLiteral("Auto-arrange Sheet"),
      [before = std::move(before)](AppState& self) { self.restorePlacements(before); });
}

void AppState::restorePlacements(std::vector<Placement> placements) {
  setPlacements(std::move(placements));
}

}  // namespace glimra

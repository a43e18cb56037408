#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/sheet_scene.h"
#include "model/sticker_lookup.h"
#include "support/geometry_test_support.h"
#include "ui/canvas/sheet_preview_png.h"
#include "ui/canvas/sheet_render_view.h"

namespace glimra::testing {

// A sheet of plain values in a temporary folder, with small solid-colour PNG files for its
// stickers; the painters see it through `scene()` as they would see any owner's values.
struct SheetFixture : ::testing::Test {
  QTemporaryDir folder;
  std::unordered_map<Uuid, Sticker> stickers;
  std::vector<Placement> placements;
  SheetSettings settings = SheetSettings::makeDefault();
  std::set<Uuid> selection;
  std::optional<Uuid> selectedCutLayerID;
  std::optional<Uuid> pathEditStickerID;
  bool showBackground = true;
  bool showCutPreview = true;
  std::string userBackground;  // the user's default background image, or empty

  SheetScene scene() const {
    return SheetScene{
        .placements = placements,
        .stickers = stickerLookup(stickers),
        .sheetSettings = settings,
        .selection = selection,
        .selectedCutLayerID = selectedCutLayerID,
        .pathEditStickerID = pathEditStickerID,
        .showBackground = showBackground,
        .showCutPreview = showCutPreview,
    };
  }

  std::string writeImage(const QString& name, const QColor& color, QSize size = {40, 40}) {
    return writeImageFile(folder, name, color, size);
  }

  // A PNG file of one colour in `folder`; its path.
  static std::string writeImageFile(const QTemporaryDir& folder, const QString& name,
                                    const QColor& color, QSize size = {40, 40}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path.toStdString();
  }

  // A square outline from `low` to `high` of the unit box on both axes.
  static CutPath square(double low, double high) {
    return CutPath{
        {Subpath::fromPoints({{low, low}, {high, low}, {high, high}, {low, high}}, true)}};
  }

  // A new sticker "Sticker" and a new placement of a sticker, for any owner of values.
  static Sticker makeSticker(std::optional<std::string> file, std::vector<StickerCutLayer> layers,
                             bool cropToCut) {
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.name = "Sticker";
    sticker.fileURL = std::move(file);
    sticker.cutLayers = std::move(layers);
    sticker.cropRasterToCutLine = cropToCut;
    return sticker;
  }

  static Placement makePlacement(const Uuid& stickerID, Point centre, Size size) {
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = stickerID;
    placement.position = centre;
    placement.size = size;
    return placement;
  }

  Uuid addSticker(std::optional<std::string> file, std::vector<StickerCutLayer> layers,
                  bool cropToCut = false) {
    Sticker sticker = makeSticker(std::move(file), std::move(layers), cropToCut);
    const Uuid id = sticker.id;
    stickers.emplace(id, std::move(sticker));
    return id;
  }

  Uuid place(const Uuid& stickerID, Point centre, Size size) {
    placements.push_back(makePlacement(stickerID, centre, size));
    return placements.back().id;
  }

  void editPlacement(const Uuid& id, const std::function<void(Placement&)>& change) {
    for (Placement& placement : placements) {
      if (placement.id == id) change(placement);
    }
  }

  const Placement& placement(const Uuid& id) const {
    for (const Placement& candidate : placements) {
      if (candidate.id == id) return candidate;
    }
    throw std::logic_error("no such placement");
  }

  void setMedia(MediaType media, bool customSupportsCut = true, Size customInches = {4, 7}) {
    settings.mediaType = media;
    settings.customSupportsCut = customSupportsCut;
    settings.customWidthInches = customInches.width;
    settings.customHeightInches = customInches.height;
  }

  // The preview decoded again; at 1000 a sheet of up to 1000 points renders one pixel per
  // point, so probes can use sheet coordinates.
  QImage render(int maxDimension = 1000) const {
    const auto png = renderSheetPreviewPNG({scene(), userBackground}, maxDimension);
    if (!png) return {};
    return QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32);
  }
};

}  // namespace glimra::testing

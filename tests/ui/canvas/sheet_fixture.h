#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/sticker_group.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/geometry_test_support.h"
#include "ui/canvas/sheet_preview_png.h"

namespace glimra::testing {

// A document in a temporary folder, with small solid-colour PNG files for its stickers.
struct SheetFixture : ::testing::Test {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{nullptr, &defaults, &knownPrinters}};

  std::string writeImage(const QString& name, const QColor& color, QSize size = {40, 40}) {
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

  Uuid addSticker(std::optional<std::string> file, std::vector<StickerCutLayer> layers,
                  bool cropToCut = false) {
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.name = "Sticker";
    sticker.fileURL = std::move(file);
    sticker.cutLayers = std::move(layers);
    sticker.cropRasterToCutLine = cropToCut;
    state.updateLibrary([&](std::vector<StickerGroup>& library) {
      if (library.empty()) library.push_back(StickerGroup{Uuid::random(), "Local"});
      library.front().stickers.push_back(sticker);
    });
    return sticker.id;
  }

  Uuid place(const Uuid& stickerID, Point centre, Size size) {
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = stickerID;
    placement.position = centre;
    placement.size = size;
    state.updatePlacements(
        [&](std::vector<Placement>& placements) { placements.push_back(placement); });
    return placement.id;
  }

  void editPlacement(const Uuid& id, const std::function<void(Placement&)>& change) {
    state.updatePlacements([&](std::vector<Placement>& placements) {
      for (Placement& placement : placements) {
        if (placement.id == id) change(placement);
      }
    });
  }

  const Placement& placement(const Uuid& id) const {
    for (const Placement& candidate : state.placements()) {
      if (candidate.id == id) return candidate;
    }
    throw std::logic_error("no such placement");
  }

  void setMedia(MediaType media, bool customSupportsCut = true, Size customInches = {4, 7}) {
    SheetSettings settings = state.sheetSettings();
    settings.mediaType = media;
    settings.customSupportsCut = customSupportsCut;
    settings.customWidthInches = customInches.width;
    settings.customHeightInches = customInches.height;
    state.setSheetSettings(settings);
  }

  // The preview decoded again; at 1000 a sheet of up to 1000 points renders one pixel per
  // point, so probes can use sheet coordinates.
  QImage render(int maxDimension = 1000) const {
    const auto png = renderSheetPreviewPNG(state, maxDimension);
    if (!png) return {};
    return QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32);
  }
};

}  // namespace glimra::testing

#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"

namespace glimra::testing {

// A state with one library sticker (a 200 x 100 pixel image and one perforated layer of two
// shapes) placed three times, the middle placement selected, and an undo manager.
struct StateEditScene {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  std::unique_ptr<AppState> state =
      std::make_unique<AppState>(AppState::Services{nullptr, &defaults, &knownPrinters});
  UndoManager undo;

  Uuid stickerID = Uuid::random();
  Uuid layerID = Uuid::random();
  Uuid p1 = Uuid::random();
  Uuid p2 = Uuid::random();
  Uuid p3 = Uuid::random();
  std::string imagePath;

  StateEditScene() {
    imagePath = folder.filePath("art.png").toStdString();
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(imagePath));

    StickerGroup group;
    group.id = Uuid::random();
    group.name = "Mine";
    group.stickers.push_back(makeSticker(stickerID, "Art", imagePath));
    state->setLibrary({group});
    state->setPlacements({makePlacement(p1, {100, 100}), makePlacement(p2, {200, 200}),
                          makePlacement(p3, {300, 300})});
    state->setSelection({p2});
    state->setDocumentModified(false);
  }

  // Two squares side by side: a layer of two shapes that a single outline can join.
  static CutPath twoSquares() {
    const auto square = [](double x0, double x1) {
      return Subpath::fromPoints({{x0, 0.2}, {x1, 0.2}, {x1, 0.8}, {x0, 0.8}}, true);
    };
    return CutPath{{square(0.1, 0.45), square(0.55, 0.9)}};
  }

  Sticker makeSticker(const Uuid& id, std::string name, std::optional<std::string> file) const {
    Sticker sticker;
    sticker.id = id;
    sticker.name = std::move(name);
    sticker.fileURL = std::move(file);
    StickerCutLayer layer;
    layer.id = layerID;
    layer.kind = StickerCutLayer::Kind::imageTrace;
    layer.perfCut = true;
    layer.path = twoSquares();
    sticker.cutLayers.push_back(layer);
    return sticker;
  }

  Placement makePlacement(const Uuid& id, Point position, Size size = {96, 48}) const {
    Placement placement;
    placement.id = id;
    placement.stickerID = stickerID;
    placement.position = position;
    placement.size = size;
    return placement;
  }

  const Placement& placement(const Uuid& id) const {
    const auto& all = state->placements();
    const auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.id == id; });
    if (it == all.end()) throw std::runtime_error("no such placement");
    return *it;
  }

  std::vector<Uuid> order() const {
    std::vector<Uuid> ids;
    for (const auto& p : state->placements()) ids.push_back(p.id);
    return ids;
  }

  const StickerCutLayer& layer() const {
    return state->library().front().stickers.front().cutLayers.front();
  }

  // Ends the user event, as returning to the event loop does, so the next command is its
  // own undo step.
  static void endEvent() { QCoreApplication::processEvents(); }
};

struct StateEditFixture : ::testing::Test, StateEditScene {};

}  // namespace glimra::testing

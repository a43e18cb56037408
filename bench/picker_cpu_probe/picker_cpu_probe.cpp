// Shows the canvas of a 200-placement sheet in a 1400 x 900 window with no printer, so the
// printer picker covers it, and leaves it alone. Prints the process's processor time as a
// percentage of one core three times: over the 20 s after the first second, while the dot
// grid behind the sheet still moves; over the given number of seconds once it has frozen; and
// over as many seconds again once the picker has been dismissed.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

#include "../process_seconds.h"
#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "model/sticker_group.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/device_picker_view.h"

namespace {

glimra::CutPath roundOutline(int seed) {
  std::vector<glimra::Point> points;
  for (int n = 0; n < 120; ++n) {
    const double a = 2 * std::numbers::pi * n / 120;
    const double r = 0.42 + 0.04 * std::sin(5 * a + seed);
    points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  return glimra::CutPath{glimra::Subpath::smoothBezier(points)};
}

// 200 placements of 20 stickers with traced outlines and peel tabs.
void placeStickers(glimra::AppState& state) {
  glimra::StickerGroup group{glimra::Uuid::random(), "Stickers"};
  for (int i = 0; i < 20; ++i) {
    glimra::Sticker sticker;
    sticker.id = glimra::Uuid::random();
    sticker.name = "Sticker " + std::to_string(i);
    glimra::StickerCutLayer layer;
    layer.id = glimra::Uuid::random();
    layer.name = "Outline";
    layer.path = roundOutline(i);
    layer.perfCut = true;
    sticker.cutLayers = {layer};
    group.stickers.push_back(sticker);
  }
  state.setLibrary({group});
  std::vector<glimra::Placement> placements;
  for (int i = 0; i < 200; ++i) {
    glimra::Placement placement;
    placement.id = glimra::Uuid::random();
    placement.stickerID = group.stickers[static_cast<std::size_t>(i % 20)].id;
    placement.position = {19.2 + 38.4 * (i % 10), 16.8 + 33.6 * (i / 10)};
    placement.size = {32, 30};
    placement.peelTab = glimra::PeelTab{};
    placements.push_back(placement);
  }
  state.setPlacements(placements);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  QTemporaryDir folder;
  glimra::UserDefaults defaults(folder.filePath("defaults.json"));
  glimra::KnownPrinterStore knownPrinters(defaults);
  glimra::AppState state(glimra::AppState::Services{nullptr, &defaults, &knownPrinters});
  placeStickers(state);

  glimra::LibraryManager library;
  glimra::UndoManager undo;
  glimra::DeferredCutResolver cuts{nullptr};  // answers at once
  QWidget window;
  window.resize(1400, 900);
  auto* canvas = new glimra::CanvasWidget({state, library, undo, cuts}, &window);
  canvas->setGeometry(window.rect());
  window.show();

  double startCpu = 0;
  QElapsedTimer wall;
  const auto measure = [&](int from, int length, const std::function<void()>& then) {
    QTimer::singleShot(from * 1000, [&, length, then] {
      startCpu = glimra::processSeconds();
      wall.start();
      QTimer::singleShot(length * 1000, [&, then] {
        const double cpu = glimra::processSeconds() - startCpu;
        std::cout << 100.0 * cpu / (static_cast<double>(wall.elapsed()) / 1000.0) << std::endl;
        then();
      });
    });
  };
  // The grid moves for the first 30 s on screen, then freezes.
  const auto dismissPicker = [canvas] {
    if (auto* picker = canvas->findChild<glimra::DevicePickerView*>()) picker->flow().dismiss();
  };
  measure(1, 20, [&] {
    measure(10, seconds, [&] {
      dismissPicker();
      measure(1, seconds, [&] { app.quit(); });
    });
  });
  return app.exec();
}

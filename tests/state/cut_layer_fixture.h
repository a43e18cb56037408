/*
 * Gives the cut layer tests an app state with fake services, an undo manager and an outline tracer
 * that answers when told to. A test calls setUpSticker first, which installs the tracer and places
 * one sticker with the given layers. Code that asks for an outline is then suspended until the
 * test calls complete, which stores the result and resumes it before returning. Small helpers
 * build the layers and square paths.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <coroutine>
#include <memory>

#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/fake_dialogs.h"
#include "support/virtual_clock.h"

namespace glimra::testing {

// A tracer whose calls wait until the test completes them, in whatever order it likes. Calls
// still waiting at the end finish with nothing, so no caller is left suspended for ever.
class FakeOutlineTracer {
 public:
  FakeOutlineTracer() = default;
  // The function handed out holds this object's address, so a copy would not receive its calls.
  FakeOutlineTracer(const FakeOutlineTracer&) = delete;
  FakeOutlineTracer& operator=(const FakeOutlineTracer&) = delete;
  ~FakeOutlineTracer() {
    // The size is read again in each round, as a resumed caller may ask for another trace.
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (!calls[i]->done) complete(i, std::nullopt);
    }
  }

  struct Call {
    std::vector<CutPath> paths;
    Size size;
    double factor = 0;
    std::optional<CutPath> result;
    bool done = false;
    std::coroutine_handle<> waiting;
  };

  // Calls are held by pointer, so the reference in complete stays good if resumed code adds one
  // and the list is moved in memory.
  std::vector<std::shared_ptr<Call>> calls;

  auto function() {
    return [this](std::vector<CutPath> paths, Size size, double factor) {
      auto call = std::make_shared<Call>();
      call->paths = std::move(paths);
      call->size = size;
      call->factor = factor;
      calls.push_back(call);
      return wait(call);
    };
  }

  void complete(std::size_t index, std::optional<CutPath> result) {
    Call& call = *calls.at(index);
    call.result = std::move(result);
    call.done = true;
    // The handle is taken out before resuming, so completing a call twice cannot resume a finished
    // coroutine. With nobody waiting yet the result is kept, and await_ready then skips the
    // suspension.
    if (call.waiting) std::exchange(call.waiting, {}).resume();
  }

 private:
  struct Awaiter {
    std::shared_ptr<Call> call;
    bool await_ready() const { return call->done; }
    void await_suspend(std::coroutine_handle<> handle) { call->waiting = handle; }
    std::optional<CutPath> await_resume() const { return call->result; }
  };

  // Static and given the pointer by value, so the suspended frame keeps its call alive by itself.
  static QCoro::Task<std::optional<CutPath>> wait(std::shared_ptr<Call> call) {
    co_return co_await Awaiter{std::move(call)};
  }
};

inline StickerCutLayer makeLayer(std::string name, CutPath path,
                                 StickerCutLayer::Kind kind = StickerCutLayer::Kind::imageTrace) {
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = std::move(name);
  layer.path = std::move(path);
  layer.kind = kind;
  return layer;
}

// Nodes run from (x, y) along x first, so node 2 is the corner opposite node 0. Tests that name
// nodes by index rely on this.
inline CutPath squareAt(double x, double y, double side) {
  return CutPath{
      {Subpath::fromPoints({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true)}};
}

// The squares cover 0.1 to 0.4 and 0.6 to 0.9 in both directions and do not touch, so a single
// outline has two shapes to join.
inline CutPath twoSquares() {
  CutPath path = squareAt(0.1, 0.1, 0.3);
  path.subpaths.push_back(squareAt(0.6, 0.6, 0.3).subpaths.front());
  return path;
}

struct CutLayerFixture : ::testing::Test {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  VirtualClock clock;
  FakeDialogs alerts;
  FakeOutlineTracer tracer;
  UndoManager undo;
  // Declared after the services it points to, so it is destroyed before them. The tracer then
  // completes its open calls with the state already gone.
  std::unique_ptr<AppState> state =
      std::make_unique<AppState>(AppState::Services{&clock, &defaults, &knownPrinters, &alerts});

  Uuid stickerID = Uuid::random();
  Uuid placementID = Uuid::random();

  // One sticker with the given layers, placed once on the sheet, the document unmodified.
  void setUpSticker(std::vector<StickerCutLayer> layers) {
    // May be called again within a test: the sticker and placement keep their IDs while the
    // library and the sheet are replaced. The undo stack is not cleared here.
    state->outlineTracer = tracer.function();
    Sticker sticker;
    sticker.id = stickerID;
    sticker.name = "Star";
    sticker.cutLayers = std::move(layers);
    sticker.preferredPlacementSize = Size{96, 96};
    StickerGroup group;
    group.id = Uuid::random();
    group.name = "Group";
    group.stickers.push_back(std::move(sticker));
    state->setLibrary({group});
    Placement placement;
    placement.id = placementID;
    placement.stickerID = stickerID;
    placement.position = {100, 100};
    placement.size = {96, 96};
    state->setPlacements({placement});
    // Comes last, so a mark left by the calls above does not count as a change made by the test.
    state->setDocumentModified(false);
  }

  // The sticker has to exist. The reference points into the state, so copy what must outlast a
  // change.
  const Sticker& theSticker() const { return *state->sticker(stickerID); }
  const StickerCutLayer& layer(std::size_t index) const { return theSticker().cutLayers.at(index); }
};

}  // namespace glimra::testing

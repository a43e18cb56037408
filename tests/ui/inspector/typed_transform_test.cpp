#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <memory>

#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/event_wait.h"
#include "support/held_workers.h"
#include "support/virtual_clock.h"
#include "ui/inspector/compact_numeric_field.h"
#include "ui/inspector/transform_controls.h"
#include "ui/inspector/transform_frame.h"

namespace glimra::testing {
namespace {

// The Transform fields of one placement, whose state measures typed sizes on a pool of one
// thread that a test holds: the middle half of the sticker is cut with a 2 mm margin, so a
// typed side is found by the search rather than by proportion.
struct TypedTransformTest : ::testing::Test {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  VirtualClock clock;
  QThreadPool cutPool;
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters, nullptr, &cutPool}};
  LibraryManager library;
  UndoManager undo;
  DeferredCutResolver cuts{nullptr};
  Uuid stickerID = Uuid::random();
  Uuid placementID = Uuid::random();
  std::unique_ptr<TransformControls> transform;

  TypedTransformTest() {
    cutPool.setMaxThreadCount(1);
    StickerCutLayer layer;
    layer.id = Uuid::random();
    layer.path = CutPath{{Subpath::fromPoints({{0.25, 0}, {0.75, 0}, {0.75, 1}, {0.25, 1}}, true)}};
    layer.cutMarginMM = 2;
    Sticker sticker;
    sticker.id = stickerID;
    sticker.name = "Fox";
    sticker.cutLayers = {layer};
    state.setLibrary({StickerGroup{Uuid::random(), "Local", StickerGroup::Kind::local, {sticker}}});
    Placement placement;
    placement.id = placementID;
    placement.stickerID = stickerID;
    placement.position = {300, 300};
    placement.size = {96, 64};
    state.setPlacements({placement});
    state.setSelection({placementID});
    state.setLockAspectRatio(false);
    transform =
        std::make_unique<TransformControls>(WindowContext{state, library, undo, cuts}, placementID);
    transform->show();
  }

  const Placement& placement() const { return state.placements().front(); }
  // The outline's box as the fields measure it, in inches.
  Size content() const {
    const Rect box = contentBounds(placement(), state.sticker(stickerID));
    return {box.width / 96, box.height / 96};
  }
  QString shown(TransformField field) const { return transform->field(field)->lineEdit()->text(); }

  void type(TransformField field, const QString& text) {
    QLineEdit* edit = transform->field(field)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
  }
  void landEdits() {
    QTRY_VERIFY_WITH_TIMEOUT(!state.cutEdits().isBusy(), kEventWaitCapMs);
    QApplication::processEvents();
  }
};

// A typed W waits for its measured cut on the pool: the window's thread goes on, the field
// keeps what was typed, and an H typed meanwhile lands after it, measured on the size the W
// left; each is one step.
TEST_F(TypedTransformTest, TypedSidesLandInTurnOnceMeasuredAndTheFieldsKeepThem) {
  const Size start = placement().size;
  HeldWorkers held(cutPool);
  type(TransformField::width, "2.5");
  type(TransformField::height, "1.25");
  EXPECT_EQ(placement().size, start);
  transform->refresh();
  EXPECT_EQ(shown(TransformField::width), "2.5") << "the typed value stays while it is measured";
  EXPECT_EQ(shown(TransformField::height), "1.25");
  EXPECT_EQ(undo.undoActionName(), "Resize Sticker") << "each is a step from the start";

  held.release();
  landEdits();
  EXPECT_NEAR(content().width, 2.5, 1e-3);
  EXPECT_NEAR(content().height, 1.25, 1e-3);
  EXPECT_EQ(shown(TransformField::width), "2.5");
  undo.undo();
  EXPECT_NEAR(content().width, 2.5, 1e-3) << "the H was a step of its own";
  EXPECT_EQ(placement().size.height, start.height);
  undo.undo();
  EXPECT_EQ(placement().size, start);
  EXPECT_FALSE(undo.canUndo());
}

// What changed while a typed value was measured is looked up again: the placement moved meanwhile
// keeps its new place, and the typed side is measured on it as it now stands.
TEST_F(TypedTransformTest, ATypedSideLandsOnThePlacementAsItStandsWhenMeasured) {
  HeldWorkers held(cutPool);
  type(TransformField::width, "2");
  state.movePlacement(placementID, {500, 420}, &undo);
  state.updateLibrary([](std::vector<StickerGroup>& groups) {
    groups.front().stickers.front().cutLayers.front().cutMarginMM = 4;
  });
  held.release();
  landEdits();
  EXPECT_EQ(placement().position, (Point{500, 420}));
  EXPECT_NEAR(content().width, 2, 1e-3) << "measured with the margin it has now";

  // A placement gone meanwhile takes nothing, and its field shows the state again.
  HeldWorkers again(cutPool);
  type(TransformField::x, "1");
  state.removePlacement(placementID, nullptr);
  again.release();
  landEdits();
  EXPECT_TRUE(state.placements().empty());
}

}  // namespace
}  // namespace glimra::testing

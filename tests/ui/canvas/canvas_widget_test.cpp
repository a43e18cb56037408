#include "ui/canvas/canvas_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "canvas_widget_fixture.h"
#include "platform/undo_manager.h"
#include "support/virtual_clock.h"
#include "ui/canvas/canvas_press_target.h"
#include "ui/canvas/canvas_view_geometry.h"
#include "ui/canvas/canvas_zoom_bar.h"
#include "ui/canvas/selection_frame.h"
#include "ui/kit/cmy_dot_grid_background.h"
#include "ui/kit/glim_slider.h"
#include "ui/kit/native_slider.h"

namespace glimra {
namespace {

TEST_F(CanvasFixture, FirstShowFitsTheSheetOnce) {
  EXPECT_TRUE(state.canvasView().didFitInitialSheet);
  EXPECT_DOUBLE_EQ(state.canvasView().zoom(), std::min((800.0 - 96) / 384, (700.0 - 190) / 672));
  EXPECT_EQ(state.canvasView().canvasPanOffset(), (Size{0, 0}));
  EXPECT_EQ(canvas->displayedView().zoom, state.canvasView().zoom());

  state.canvasView().setZoom(2);
  window.hide();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(state.canvasView().zoom(), 2);
}

// A window laid out again (or resized by the user) keeps its sheet fitted, until the user
// zooms or pans; from then on the view stays as the user left it.
TEST_F(CanvasFixture, ResizingRefitsTheSheetUntilTheUserZoomsOrPans) {
  struct Step {
    const char* what;
    std::function<void(CanvasView&)> user;
    QSize window;
    bool refitted;
  };
  const std::vector<Step> steps = {
      {"smaller", nullptr, {500, 400}, true},
      {"larger", nullptr, {1400, 1200}, true},
      {"after a pan",
       [](CanvasView& v) {
         v.setCanvasPanOffset({10, 0});
       },
       {900, 800},
       false},
      {"panned back",
       [](CanvasView& v) {
         v.setCanvasPanOffset({0, 0});
       },
       {1000, 900},
       true},
      {"after a zoom", [](CanvasView& v) { v.setZoom(2); }, {1100, 900}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.user) step.user(state.canvasView());
    const double before = state.canvasView().zoom();
    window.resize(step.window);
    QCoreApplication::processEvents();
    const QSize size = canvas->size();
    ASSERT_EQ(size, step.window) << "the canvas fills the window";
    const double fit = std::min((size.width() - 96.0) / 384, (size.height() - 190.0) / 672);
    EXPECT_DOUBLE_EQ(state.canvasView().zoom(), step.refitted ? fit : before);
  }
}

TEST_F(CanvasFixture, AClickOnTheBackgroundClearsTheSelection) {
  const Uuid one = place(sticker, {100, 100}, {80, 80});
  for (const QPointF at : {QPointF(15, 15), onCanvas({300, 500})}) {
    state.setSelection({one});
    state.setSelectedLibraryStickerID(sticker);
    click(at);
    EXPECT_TRUE(state.selection().empty());
    EXPECT_FALSE(state.selectedLibraryStickerID());
  }
  // A click on the placement is the placement's: it selects it.
  state.setSelection({});
  click(onCanvas({100, 100}));
  EXPECT_EQ(state.selection(), (std::set<Uuid>{one}));
  // In pan mode, the click belongs to the pan.
  state.canvasView().setIsCanvasPanMode(true);
  click(QPointF(15, 15));
  EXPECT_EQ(state.selection(), (std::set<Uuid>{one}));
}

TEST_F(CanvasFixture, DeleteRemovesTheSelectionAsOneUndoStep) {
  place(sticker, {100, 100}, {80, 80});
  const Uuid two = place(sticker, {200, 100}, {80, 80});
  const Uuid three = place(sticker, {300, 100}, {80, 80});
  // Selecting moves the keyboard focus to the sheet.
  state.setSelection({two, three});
  EXPECT_TRUE(canvas->hasFocus());
  QTest::keyClick(canvas, Qt::Key_Backspace);
  EXPECT_EQ(state.placements().size(), 1u);
  QCoreApplication::processEvents();
  EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete 2 Stickers"));
  undo.undo();
  EXPECT_EQ(state.placements().size(), 3u);
  EXPECT_FALSE(undo.canUndo());

  state.setSelection({two});
  QTest::keyClick(canvas, Qt::Key_Delete);
  EXPECT_EQ(state.placements().size(), 2u);
}

TEST_F(CanvasFixture, MarqueeOverTheSheetSelects) {
  const Uuid one = place(sticker, {100, 100}, {80, 80});
  place(sticker, {300, 500}, {80, 80});
  drag(onCanvas({20, 20}), onCanvas({150, 150}));
  EXPECT_EQ(state.selection(), (std::set<Uuid>{one}));
  EXPECT_FALSE(canvas->interaction().marqueeRect());
  // Shift stands the marquee aside and pans instead.
  const Size pan = state.canvasView().canvasPanOffset();
  drag(onCanvas({20, 400}), onCanvas({150, 600}), Qt::ShiftModifier);
  EXPECT_EQ(state.selection(), (std::set<Uuid>{one}));
  EXPECT_NE(state.canvasView().canvasPanOffset(), pan);
}

TEST_F(CanvasFixture, SpaceDragPansAndEndsWithTheKey) {
  const Size before = state.canvasView().canvasPanOffset();
  canvas->setFocus();
  QTest::keyPress(canvas, Qt::Key_Space);
  EXPECT_TRUE(state.canvasView().isCanvasPanSpaceHeld());
  EXPECT_EQ(canvas->cursor().shape(), Qt::OpenHandCursor);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
  QApplication::sendEvent(canvas, &repeat);
  EXPECT_TRUE(repeat.isAccepted());  // held keys repeat; the repeats are swallowed
  drag(QPointF(400, 350), QPointF(450, 380));
  EXPECT_EQ(state.canvasView().canvasPanOffset(), (Size{before.width + 50, before.height + 30}));
  QTest::keyRelease(canvas, Qt::Key_Space);
  EXPECT_FALSE(state.canvasView().isCanvasPanSpaceHeld());
  EXPECT_NE(canvas->cursor().shape(), Qt::OpenHandCursor);

  // Without Space or pan mode a drag on the canvas leaves the view alone.
  drag(QPointF(20, 350), QPointF(60, 380));
  EXPECT_EQ(state.canvasView().canvasPanOffset(), (Size{before.width + 50, before.height + 30}));
}

TEST_F(CanvasFixture, ADragRecognisedByBothPansMovesTheSheetOnce) {
  state.canvasView().setIsCanvasPanMode(true);
  const Size before = state.canvasView().canvasPanOffset();
  drag(QPointF(400, 350), QPointF(440, 350), Qt::ShiftModifier);
  EXPECT_EQ(state.canvasView().canvasPanOffset(), (Size{before.width + 40, before.height}));
}

// Space changes the tool, not the press in progress: the drag that began as a placement's
// drag stays one, held still while the sheet pans, and ends with its release.
TEST_F(CanvasFixture, SpaceInTheMiddleOfAPlacementDragPansAndTheDragStillEnds) {
  const Uuid one = place(sticker, {200, 200}, {80, 80});
  const Size pan = state.canvasView().canvasPanOffset();
  const QPointF from = onCanvas({200, 200});
  canvas->setFocus();
  mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
  mouse(QEvent::MouseMove, from + QPointF(20, 0), Qt::LeftButton);
  const Point dragged = placement(one).position;
  EXPECT_GT(dragged.x, 200);
  QTest::keyPress(canvas, Qt::Key_Space);
  mouse(QEvent::MouseMove, from + QPointF(60, 0), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, from + QPointF(60, 0), Qt::NoButton);
  QTest::keyRelease(canvas, Qt::Key_Space);
  EXPECT_EQ(placement(one).position, dragged);
  EXPECT_EQ(state.canvasView().canvasPanOffset(), (Size{pan.width + 60, pan.height}));
  EXPECT_FALSE(canvas->interaction().fields().dragID) << "the drag ended with its release";
  EXPECT_EQ(canvas->displayedView().pan, state.canvasView().canvasPanOffset());

  // The next drag is the placement's again.
  const QPointF at = onCanvas(dragged);
  drag(at, at + QPointF(0, 30));
  EXPECT_GT(placement(one).position.y, dragged.y);
}

// Counts the canvas's paints, and those of the grid's frame alone: the backdrop around the
// paper, which no other change draws by itself.
struct PaintCount : QObject {
  QRegion gridOnly;
  int paints = 0;
  int gridPaints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    ++paints;
    if (static_cast<QPaintEvent*>(event)->region() == gridOnly) ++gridPaints;
    return false;
  }
};

// Each frame of the moving dot grid draws the whole backdrop again. A drag's frames must not
// wait for that: the grid holds still while the press lasts and catches up when it ends.
// Other paints may land at any moment on a busy machine (the grid's own timer, the zoom bar):
// the grid's frames are told apart by what they draw, and a paint that must come is waited for.
TEST_F(CanvasFixture, TheMovingGridHoldsStillWhileADragLasts) {
  const Uuid one = place(sticker, {200, 200}, {80, 80});
  ASSERT_TRUE(canvas->isGridAnimating());
  auto* grid = canvas->findChild<DotGridAnimation*>();
  ASSERT_NE(grid, nullptr);
  const QPointF from = onCanvas({200, 200});
  mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
  mouse(QEvent::MouseMove, from + QPointF(20, 0), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_TRUE(canvas->interaction().fields().dragID);

  PaintCount painted;
  const Rect sheet = canvas->displayedView().sheetRect();
  const QRect paper = QRectF(sheet.x, sheet.y, sheet.width, sheet.height).toAlignedRect();
  painted.gridOnly = QRegion(canvas->rect()).subtracted(QRegion(paper.adjusted(1, 1, -1, -1)));
  canvas->installEventFilter(&painted);
  emit grid->frame();
  QCoreApplication::processEvents();
  EXPECT_EQ(painted.gridPaints, 0) << "the grid's frame waits for the drag";
  mouse(QEvent::MouseMove, from + QPointF(30, 0), Qt::LeftButton);
  QTRY_VERIFY2_WITH_TIMEOUT(painted.paints > 0, "the drag's frame", testing::kEventWaitCapMs);
  EXPECT_EQ(painted.gridPaints, 0);

  mouse(QEvent::MouseButtonRelease, from + QPointF(30, 0), Qt::NoButton);
  const int released = painted.paints;
  QTRY_VERIFY_WITH_TIMEOUT(painted.paints > released, testing::kEventWaitCapMs);
  EXPECT_GT(placement(one).position.x, 200);
  // Once the press has ended, the grid moves again.
  emit grid->frame();
  QTRY_VERIFY_WITH_TIMEOUT(painted.gridPaints > 0, testing::kEventWaitCapMs);
  canvas->removeEventFilter(&painted);
}

TEST_F(CanvasFixture, SpaceStaysWithAFocusedButtonOrTextField) {
  auto* button = new QPushButton(QStringLiteral("Press"), &window);
  auto* field = new QLineEdit(&window);
  window.layout()->addWidget(button);
  window.layout()->addWidget(field);
  QCoreApplication::processEvents();  // the layout shows them
  QSignalSpy clicked(button, &QPushButton::clicked);
  button->setFocus();
  ASSERT_TRUE(button->hasFocus());
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_FALSE(state.canvasView().isCanvasPanSpaceHeld());

  field->setFocus();
  QTest::keyClick(field, Qt::Key_Space);
  EXPECT_EQ(field->text(), QStringLiteral(" "));
  EXPECT_FALSE(state.canvasView().isCanvasPanSpaceHeld());

  // Holding Space over the canvas, then moving to the field, ends the pan.
  canvas->setFocus();
  QTest::keyPress(canvas, Qt::Key_Space);
  EXPECT_TRUE(state.canvasView().isCanvasPanSpaceHeld());
  field->setFocus();
  EXPECT_FALSE(state.canvasView().isCanvasPanSpaceHeld());

  // With nothing focused, the window's own keys pan the canvas.
  field->clearFocus();
  ASSERT_EQ(QApplication::focusWidget(), nullptr);
  QTest::keyPress(&window, Qt::Key_Space);
  EXPECT_TRUE(state.canvasView().isCanvasPanSpaceHeld());
  QTest::keyRelease(&window, Qt::Key_Space);
  EXPECT_FALSE(state.canvasView().isCanvasPanSpaceHeld());
}

TEST_F(CanvasFixture, CtrlOrAltWheelZoomsAboutTheCursor) {
  const QPointF cursor(250, 200);
  for (const Qt::KeyboardModifiers keys :
       {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
    const Point under = canvas->displayedView().sheetPoint({cursor.x(), cursor.y()});
    const double before = state.canvasView().zoom();
    QWheelEvent wheel(cursor, canvas->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton,
                      keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    EXPECT_DOUBLE_EQ(state.canvasView().zoom(), before * std::exp(0.2)) << keys.toInt();
    const Point after = canvas->displayedView().canvasPoint(under);
    EXPECT_NEAR(after.x, cursor.x(), 1e-9) << keys.toInt();
    EXPECT_NEAR(after.y, cursor.y(), 1e-9) << keys.toInt();
  }

  // Without either the wheel pans.
  const Size pan = state.canvasView().canvasPanOffset();
  QWheelEvent plain(cursor, canvas->mapToGlobal(cursor), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &plain);
  EXPECT_EQ(state.canvasView().canvasPanOffset(), (Size{pan.width, pan.height - 20}));
}

TEST_F(CanvasFixture, AShiftDragOnAHandleIsTheHandlesAloneAndSnapsOnlyTheRotation) {
  const Uuid id = place(sticker, {190, 330}, {100, 80});
  state.setSelection({id});
  QCoreApplication::processEvents();
  const Placement placed = state.placements().back();
  const SelectionFrame frame = SelectionFrame::of(placed, state.sticker(sticker), *cuts);
  const double zoom = canvas->displayedView().zoom;
  struct Case {
    const char* name;
    Point grab;  // in the frame's axes
    QPointF drag;
    std::function<void(const Placement&)> check;
  };
  const Case cases[] = {
      {"the bottom-right handle resizes",
       {frame.width / 2, frame.height / 2},
       {40, 30},
       [&](const Placement& p) {
         EXPECT_GT(p.size.width, placed.size.width);
         EXPECT_DOUBLE_EQ(p.rotation, 0);
       }},
      {"the knob rotates in steps of 15 degrees",
       {0, -frame.height / 2 - 26 / zoom},
       {60, 25},
       [&](const Placement& p) {
         EXPECT_EQ(p.size, placed.size);
         const double steps = p.rotation / (std::numbers::pi / 12);
         EXPECT_NE(p.rotation, 0);
         EXPECT_NEAR(steps, std::round(steps), 1e-9);
       }},
  };
  for (const Case& c : cases) {
    editPlacement(id, [&](Placement& p) { p = placed; });
    QCoreApplication::processEvents();
    const Size pan = state.canvasView().canvasPanOffset();
    const QPointF from = onCanvas(frame.sheetPoint(placed, c.grab));
    drag(from, from + c.drag, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(state.canvasView().canvasPanOffset(), pan) << c.name << ": the sheet stays put";
    EXPECT_EQ(canvas->displayedView().pan, pan) << c.name;
    c.check(state.placements().back());
  }
}

TEST_F(CanvasFixture, APinchZoomsAboutItsCentreAndStopsAtTheLimits) {
  const auto pinch = [&](QPointF at, std::initializer_list<double> steps) {
    const auto send = [&](Qt::NativeGestureType type, double value) {
      QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                canvas->mapToGlobal(at), value, QPointF(), 1);
      QApplication::sendEvent(canvas, &event);
    };
    send(Qt::BeginNativeGesture, 0);
    for (const double step : steps) send(Qt::ZoomNativeGesture, step);
    send(Qt::EndNativeGesture, 0);
  };
  const QPointF centre(300, 250);
  const Point under = canvas->displayedView().sheetPoint({centre.x(), centre.y()});
  const double before = state.canvasView().zoom();
  pinch(centre, {0.5, 0.2});
  EXPECT_DOUBLE_EQ(state.canvasView().zoom(), before * 1.5 * 1.2);
  const Point after = canvas->displayedView().canvasPoint(under);
  EXPECT_NEAR(after.x, centre.x(), 1e-9);
  EXPECT_NEAR(after.y, centre.y(), 1e-9);

  state.canvasView().setZoom(4);
  pinch(centre, {0.5});
  EXPECT_EQ(state.canvasView().zoom(), 4);
  state.canvasView().setZoom(0.1);
  pinch(centre, {-0.5});
  EXPECT_EQ(state.canvasView().zoom(), 0.1);
}

TEST_F(CanvasFixture, TheZoomBarDrivesTheState) {
  CanvasZoomBar* bar = canvas->zoomBar();
  const double zoom = state.canvasView().zoom();
  bar->button(ZoomBarItem::Action::zoomIn)->click();
  EXPECT_DOUBLE_EQ(state.canvasView().zoom(), zoom * 1.25);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->zoomText(), zoomValueText(state.canvasView().zoom()));

  EXPECT_FALSE(bar->button(ZoomBarItem::Action::zoomToFitSelection)->isEnabled());
  state.setSelection({place(sticker, {100, 100}, {80, 80})});
  QCoreApplication::processEvents();
  EXPECT_TRUE(bar->button(ZoomBarItem::Action::zoomToFitSelection)->isEnabled());

  bar->button(ZoomBarItem::Action::panMode)->click();
  EXPECT_TRUE(state.canvasView().isCanvasPanMode());
  bar->button(ZoomBarItem::Action::cutPreview)->click();
  EXPECT_FALSE(state.showCutPreview());

  setMedia(MediaType::printOnly);
  QCoreApplication::processEvents();
  EXPECT_TRUE(bar->button(ZoomBarItem::Action::cutPreview)->isHidden());
  // Icons only: round 29-point buttons.
  canvas->setShowsToolbarLabels(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->button(ZoomBarItem::Action::fitSheet)->size(), QSize(29, 29));
  // The bar floats centred at the bottom.
  EXPECT_EQ(bar->geometry().bottom() + 1, canvas->height() - 10);
  EXPECT_NEAR(bar->geometry().center().x(), canvas->width() / 2.0, 1);
}

// From the narrowest canvas the window allows up, the bar stays whole inside the canvas with
// every button shown. It keeps its own look, captions and the full slider, wherever that is
// whole (the window's default canvas, 730 wide, among them); only where it would be cut does
// it drop the captions, then narrow the slider before it goes, and a bar so tightened keeps
// 12 points clear of the canvas's edges.
TEST_F(CanvasFixture, TheZoomBarStaysWholeInsideTheCanvasAtEveryWidth) {
  CanvasZoomBar* bar = canvas->zoomBar();
  struct Case {
    int width;
    bool labels;
    bool keepsLabels;
    std::optional<int> sliderWidth;
  };
  for (const Case c :
       {Case{390, true, false, std::nullopt}, Case{390, false, false, std::nullopt},
        Case{460, false, false, std::nullopt}, Case{500, false, false, 64},
        Case{600, false, false, 64}, Case{700, true, false, 160}, Case{730, true, true, 160},
        Case{800, false, false, 160}, Case{1000, true, true, 160}, Case{1400, false, false, 160}}) {
    SCOPED_TRACE(::testing::Message() << c.width << (c.labels ? " with labels" : " icons"));
    canvas->setShowsToolbarLabels(c.labels);
    window.resize(c.width, 600);
    QCoreApplication::processEvents();
    ASSERT_EQ(canvas->width(), c.width);
    const bool tightened = c.sliderWidth != int(zoomBarSliderWidth(c.width));
    const QRect inside = canvas->rect().adjusted(tightened ? 12 : 0, 0, tightened ? -12 : 0, 0);
    EXPECT_TRUE(inside.contains(bar->geometry()))
        << "bar " << bar->geometry().left() << ".." << bar->geometry().right();
    for (ZoomBarButton* button : bar->buttons()) {
      if (button->item().action == ZoomBarItem::Action::cutPreview && !button->item().shown)
        continue;
      EXPECT_TRUE(button->isVisible());
      EXPECT_TRUE(bar->rect().contains(button->geometry()));
      EXPECT_EQ(button->showsLabels(), c.keepsLabels);
    }
    ASSERT_EQ(bar->slider()->isVisible(), c.sliderWidth.has_value());
    if (c.sliderWidth) {
      // The slider's row is as wide as the slider: no gap around a narrowed one.
      EXPECT_EQ(bar->slider()->nativeSlider()->width(), *c.sliderWidth);
      EXPECT_EQ(bar->slider()->width(), *c.sliderWidth);
    }
    EXPECT_EQ(bar->geometry().bottom() + 1, canvas->height() - 10);
  }
}

TEST(CanvasPressTarget, TopmostVisiblePlacementThenSheetThenCanvas) {
  Placement below, above, hidden;
  for (Placement* p : {&below, &above, &hidden}) {
    p->id = Uuid::random();
    p->size = {100, 40};
  }
  below.position = {100, 100};
  above.position = {150, 100};
  hidden.position = {200, 300};
  hidden.visible = false;
  Placement turned = below;
  turned.id = Uuid::random();
  turned.position = {100, 500};
  turned.rotation = std::numbers::pi / 2;  // 40 wide and 100 high on the sheet
  const std::vector<Placement> placements{below, above, hidden, turned};
  const Size sheet{384, 672};
  using Kind = CanvasPressTarget::Kind;
  struct Case {
    Point at;
    bool placementsTakeInput;
    CanvasPressTarget expected;
  };
  const Case cases[] = {
      {{120, 100}, true, {Kind::placement, above.id}},
      {{60, 100}, true, {Kind::placement, below.id}},
      {{200, 300}, true, {Kind::sheet, std::nullopt}},  // hidden: the sheet's
      {{100, 540}, true, {Kind::placement, turned.id}},
      {{140, 500}, true, {Kind::sheet, std::nullopt}},
      {{120, 100}, false, {Kind::sheet, std::nullopt}},
      {{-5, 100}, true, {Kind::canvas, std::nullopt}},
      {{100, 700}, true, {Kind::canvas, std::nullopt}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanvasPressTarget::at(placements, sheet, c.at, c.placementsTakeInput), c.expected)
        << c.at.x << ", " << c.at.y;
  }
}

}  // namespace
}  // namespace glimra

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QWheelEvent>
#include <vector>

#include "canvas_widget_fixture.h"
#include "support/focus_ring_probe.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/canvas_zoom_bar.h"
#include "ui/kit/glim_slider.h"
#include "ui/kit/native_slider.h"

namespace glimra {
namespace {

using Action = ZoomBarItem::Action;

// The canvas with a placement selected (so that every button of the bar is enabled) and the
// keys on the canvas, as after a click on it.
struct ZoomBarKeys : CanvasFixture {
  void SetUp() override {
    CanvasFixture::SetUp();
    if (HasFatalFailure()) return;
    state.setSelection({place(sticker, {100, 100}, {80, 80})});
    QApplication::processEvents();
    giveCanvasTheKeys();
  }

  void giveCanvasTheKeys() {
    canvas->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(canvas->hasFocus());
  }

  CanvasZoomBar& bar() const { return *canvas->zoomBar(); }

  // Presses Tab from wherever the keys are until `target` holds them, as a user does.
  void tabTo(QWidget* target) {
    for (int i = 0; i < 20 && !target->hasFocus(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QApplication::processEvents();
    }
    ASSERT_TRUE(target->hasFocus()) << testing::focusStopName(*target).toStdString();
  }
};

// Tab takes the keys from the canvas through every shown, enabled control of the bar, in order,
// each with a ring inside the bar, and back to the canvas: with captions, icons only, a narrow
// slider, and squeezed without the slider on smaller buttons.
TEST_F(ZoomBarKeys, TabWalksTheBarWithRingsAtEveryDensity) {
  struct Case {
    int width;
    bool labels;
    bool slider;
  };
  for (const Case c : {Case{1000, true, true}, Case{800, false, true}, Case{620, false, true},
                       Case{440, true, false}, Case{380, true, false}}) {
    SCOPED_TRACE(::testing::Message() << c.width << (c.labels ? " with labels" : " icons"));
    canvas->setShowsToolbarLabels(c.labels);
    window.resize(c.width, 600);
    QApplication::processEvents();
    ASSERT_EQ(bar().slider()->isVisible(), c.slider);
    ASSERT_NO_FATAL_FAILURE(giveCanvasTheKeys());

    std::vector<QWidget*> expected;
    for (const Action action :
         {Action::fitSheet, Action::zoomToFitSelection, Action::actualSize, Action::zoomOut}) {
      expected.push_back(bar().button(action));
    }
    if (c.slider) expected.push_back(bar().slider()->nativeSlider());
    for (const Action action : {Action::zoomIn, Action::panMode, Action::cutPreview,
                                Action::background, Action::layoutLock}) {
      expected.push_back(bar().button(action));
    }

    const testing::TabWalk walk = testing::walkTabStops(*canvas, 30);
    EXPECT_TRUE(walk.unseen.isEmpty()) << walk.unseen.join(", ").toStdString();
    std::vector<QWidget*> stops;
    for (const QPointer<QWidget>& stop : walk.stops) stops.push_back(stop);
    EXPECT_EQ(stops, expected);
  }
}

// Hidden or disabled, a button is no stop: the cut toggle of a print-only sheet, the selection
// button with nothing selected.
TEST_F(ZoomBarKeys, HiddenAndDisabledButtonsAreNoStops) {
  setMedia(MediaType::printOnly);
  state.setSelection({});
  QApplication::processEvents();
  giveCanvasTheKeys();
  const testing::TabWalk walk = testing::walkTabStops(*canvas, 30);
  EXPECT_TRUE(walk.unseen.isEmpty()) << walk.unseen.join(", ").toStdString();
  ASSERT_EQ(walk.stops.size(), 8);
  for (const Action action : {Action::zoomToFitSelection, Action::cutPreview}) {
    EXPECT_FALSE(walk.stops.contains(bar().button(action)));
  }
}

TEST_F(ZoomBarKeys, ReturnEnterAndSpacePressTheButtonWithTheKeys) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    ZoomBarButton* zoomIn = bar().button(Action::zoomIn);
    ASSERT_NO_FATAL_FAILURE(tabTo(zoomIn));
    const double zoom = state.canvasView().zoom();
    QTest::keyClick(zoomIn, key);
    EXPECT_DOUBLE_EQ(state.canvasView().zoom(), zoomedIn(zoom));

    const bool locked = state.layoutLocked();
    ZoomBarButton* lock = bar().button(Action::layoutLock);
    ASSERT_NO_FATAL_FAILURE(tabTo(lock));
    QTest::keyClick(lock, key);
    QApplication::processEvents();
    EXPECT_EQ(state.layoutLocked(), !locked);
    EXPECT_EQ(lock->item().active, !locked);

    // The key flips pan mode; Space on the toggle does not hold the canvas's pan as well.
    ZoomBarButton* pan = bar().button(Action::panMode);
    ASSERT_NO_FATAL_FAILURE(tabTo(pan));
    QTest::keyClick(pan, key);
    EXPECT_TRUE(state.canvasView().isCanvasPanMode());
    EXPECT_FALSE(state.canvasView().isCanvasPanSpaceHeld());
    QTest::keyClick(pan, key);
    EXPECT_FALSE(state.canvasView().isCanvasPanMode());
    giveCanvasTheKeys();
  }
}

// The canvas's own keys act only while it holds them: Delete and Escape with the ring on a
// button of the bar neither delete nor deselect the placements.
TEST_F(ZoomBarKeys, TheCanvasKeysStayWithTheCanvas) {
  ZoomBarButton* fit = bar().button(Action::fitSheet);
  ASSERT_NO_FATAL_FAILURE(tabTo(fit));
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Escape}) {
    QTest::keyClick(fit, key);
  }
  QApplication::processEvents();
  EXPECT_EQ(state.placements().size(), 1u);
  EXPECT_EQ(state.selection().size(), 1u);
  EXPECT_TRUE(fit->hasFocus());
}

// The slider's keys move the zoom as a drag does, and the view follows.
TEST_F(ZoomBarKeys, TheSliderKeysChangeTheZoom) {
  NativeSlider* slider = bar().slider()->nativeSlider();
  ASSERT_NO_FATAL_FAILURE(tabTo(slider));
  const double zoom = state.canvasView().zoom();
  QTest::keyClick(slider, Qt::Key_Right);
  const double up = state.canvasView().zoom();
  EXPECT_GT(up, zoom);
  EXPECT_EQ(canvas->displayedView().zoom, up);
  QTest::keyClick(slider, Qt::Key_Left);
  QTest::keyClick(slider, Qt::Key_Left);
  EXPECT_LT(state.canvasView().zoom(), zoom);
  QTest::keyClick(slider, Qt::Key_PageUp);
  EXPECT_GT(state.canvasView().zoom(), up);
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(state.canvasView().zoom(), 4.0);
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_EQ(state.canvasView().zoom(), 0.1);
  QApplication::processEvents();
  EXPECT_EQ(bar().zoomText(), zoomValueText(0.1));
}

// An arrow on the slider zooms in or out one step of the zoom buttons, to even percentages
// and up to the limits. The wheel over the slider, even with the keys, leaves it to the canvas.
TEST_F(ZoomBarKeys, TheSliderArrowsStepAsTheZoomButtonsDo) {
  NativeSlider* slider = bar().slider()->nativeSlider();
  ASSERT_NO_FATAL_FAILURE(tabTo(slider));
  struct Case {
    double from;
    Qt::Key key;
    double expected;
    const char* shown;
  };
  for (const Case c :
       {Case{1.0, Qt::Key_Right, 1.25, "125%"}, Case{1.25, Qt::Key_Up, 1.5625, "156%"},
        Case{1.0, Qt::Key_Left, 0.8, "80%"}, Case{0.8, Qt::Key_Down, 0.64, "64%"},
        Case{3.5, Qt::Key_Right, 4.0, "400%"}, Case{0.11, Qt::Key_Left, 0.1, "10%"}}) {
    SCOPED_TRACE(::testing::Message()
                 << QKeySequence(c.key).toString().toStdString() << " from " << c.from);
    state.canvasView().setZoom(c.from);
    QApplication::processEvents();
    QTest::keyClick(slider, c.key);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(state.canvasView().zoom(), c.expected);
    EXPECT_EQ(bar().zoomText().toStdString(), c.shown);
  }

  state.canvasView().setZoom(1.0);
  QApplication::processEvents();
  QWheelEvent notch(QPointF(slider->rect().center()), slider->mapToGlobal(slider->rect().center()),
                    QPoint(), QPoint(0, QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(slider, &notch);
  EXPECT_FALSE(notch.isAccepted()) << "the wheel goes on to the canvas";
  EXPECT_DOUBLE_EQ(state.canvasView().zoom(), 1.0);
}

// A click on a button or the slider does its work and leaves the keys with the canvas, from
// where Tab enters the bar at its first button.
TEST_F(ZoomBarKeys, AClickLeavesTheKeysWithTheCanvas) {
  const double zoom = state.canvasView().zoom();
  QTest::mouseClick(bar().button(Action::zoomOut), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(state.canvasView().zoom(), zoomedOut(zoom));
  EXPECT_TRUE(canvas->hasFocus());
  NativeSlider* slider = bar().slider()->nativeSlider();
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, slider->height() / 2));
  EXPECT_GT(state.canvasView().zoom(), zoom);
  EXPECT_TRUE(canvas->hasFocus());

  QTest::keyClick(canvas, Qt::Key_Tab);
  EXPECT_TRUE(bar().button(Action::fitSheet)->hasFocus());
}

}  // namespace
}  // namespace glimra

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "canvas_state_fixture.h"
#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "support/event_wait.h"
#include "support/virtual_clock.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/device_picker_view.h"

namespace glimra {

// With no printer connected the printer picker covers a new canvas; the canvas's own tests
// dismiss it first, as a user would.
inline void dismissDevicePicker(CanvasWidget& canvas) {
  if (auto* picker = canvas.findChild<DevicePickerView*>()) picker->flow().dismiss();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The canvas in a window of its own, shown on the offscreen platform, with the first fit's
// animation finished.
struct CanvasFixture : testing::CanvasStateFixture {
  testing::VirtualClock clock;
  LibraryManager library;
  UndoManager undo;
  // The canvas's cuts, answered at once unless a test gives it a resolver with a pool.
  DeferredCutResolver immediateCuts{nullptr};
  DeferredCutResolver* cuts = &immediateCuts;
  QWidget window;
  CanvasWidget* canvas = nullptr;
  Uuid sticker = addSticker(std::nullopt, {testing::cutLayer(CutPath::unitRectangle())});

  void SetUp() override {
    window.resize(800, 700);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    canvas = new CanvasWidget({state, library, undo, *cuts}, &window, clock);
    layout->addWidget(canvas);
    window.show();
    QApplication::setActiveWindow(&window);
    // Under xvfb-run there is no window manager to activate the window: being shown is enough.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    } else {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    dismissDevicePicker(*canvas);
    settle();
  }

  void settle() { QTRY_VERIFY_WITH_TIMEOUT(!canvas->isViewMoving(), testing::kEventWaitCapMs); }

  QPointF onCanvas(Point sheet) const {
    const Point p = canvas->displayedView().canvasPoint(sheet);
    return {p.x, p.y};
  }

  void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(canvas, &event);
  }

  void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    for (int step = 1; step <= 4; ++step) {
      mouse(QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::LeftButton, modifiers);
    }
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
  }

  void click(QPointF at) { drag(at, at); }

  // What the window shows now: the pictures the canvas painted into it so far.
  QImage shown() {
    QCoreApplication::processEvents();
    return window.windowHandle()
        ->screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  // The canvas painted afresh.
  QImage repainted() { return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

}  // namespace glimra

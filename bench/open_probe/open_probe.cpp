// Shows the real main window, hands it a layout as a second launch does, and prints what the
// open cost the window's thread, until the layout stands on the sheet with every cut landed and
// every picture drawn; with "zoom", then what zooming in to 400 % on its first placement and back
// out cost, a Ctrl+wheel notch every 50 ms. One line, milliseconds and MiB:
//
//   open: longest event, longest gap, window CPU, peak memory over the start, seconds to settle
//   zoom: longest event, longest gap, window CPU, peak memory over the start
//
//   glimra_open_probe LAYOUT [zoom]
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <iostream>
#include <sstream>

#include "../app_probe.h"
#include "../event_loop_gap.h"
#include "../process_memory.h"
#include "app/app_delegate.h"
#include "app/glimra_app.h"
#include "geometry/deferred_cut_resolver.h"
#include "platform/allocator_tuning.h"
#include "printercontrol/controller_fixture.h"
#include "state/app_state.h"
#include "state/canvas_view.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/device_picker_view.h"
#include "ui/mainwindow/main_window_view.h"

namespace {

using namespace glimra;

constexpr int kSettleCapMs = 170'000;

// Every cut the window wants has landed and every picture of it is drawn.
bool isSettled(MainWindowView& window) {
  const auto* cuts = window.findChild<DeferredCutResolver*>();
  const CanvasWidget& canvas = *window.canvas();
  return (!cuts || cuts->isSettled()) && !canvas.isDrawingPicturesElsewhere() &&
         !canvas.isViewMoving() && canvas.areImagesSettled();
}

// Waits until the window is settled, going on while a landing's repaint asks for more.
bool settle(MainWindowView& window, const QElapsedTimer& since) {
  waitMs(200);
  while (!isSettled(window) && since.elapsed() < kSettleCapMs) {
    waitFor([&] { return isSettled(window); }, 1000);
    waitMs(50);
  }
  return isSettled(window);
}

// Ctrl and the wheel at the first placement's centre, `notches` notches in (out when negative).
void zoomAtFirstPlacement(AppState& state, CanvasWidget& canvas, int notches) {
  for (int notch = 0; notch < std::abs(notches); ++notch) {
    const Point centre = canvas.displayedView().canvasPoint(state.placements()[0].position);
    const QPointF at(centre.x, centre.y);
    QWheelEvent wheel(at, canvas.mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &wheel);
    waitMs(50);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    qputenv(variable, home.path().toUtf8());
  tuneAllocatorForImageWork();
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.isEmpty()) {
    std::cerr << "usage: glimra_open_probe LAYOUT [zoom]" << std::endl;
    return 2;
  }
  const QString layout = QFileInfo(arguments[0]).absoluteFilePath();
  const bool zoom = arguments.contains(QStringLiteral("zoom"));

  testing::VirtualClock clock;
  GlimraApp::Services services;
  services.usb = std::make_unique<testing::FakeUsbSource>(clock);
  services.ble = std::make_unique<testing::FakeBLESource>(clock);
  services.clock = &clock;
  GlimraApp glimra(std::move(services));
  FollowingClock following(clock);
  glimra.show();
  MainWindowView& window = glimra.mainWindow();
  window.resize(1600, 1000);
  window.move(0, 0);
  if (!QTest::qWaitForWindowExposed(&window) ||
      !waitFor([&glimra] { return glimra.delegate().launchLibraryLoaded; }, 30000)) {
    std::cerr << "the window or its library never came" << std::endl;
    return 1;
  }
  CanvasWidget& canvas = *window.canvas();
  // The picker the launch shows while no printer answers, closed as the user does.
  if (auto* picker = canvas.findChild<DevicePickerView*>()) picker->flow().dismiss();
  waitFor([&canvas] { return canvas.findChild<DevicePickerView*>() == nullptr; }, 5000);
  waitMs(1500);

  AppState& state = glimra.state();
  const double before = startMemoryFigures();
  EventLoopGapProbe opening;
  QElapsedTimer wall;
  wall.start();
  const double cpuBefore = threadCpuMilliseconds();
  QTimer::singleShot(0, &glimra, [&glimra, layout] { glimra.openFiles({layout}); });
  const bool opened = waitFor(
      [&] { return state.documentURL() == layout && !state.placements().empty(); }, kSettleCapMs);
  if (!opened || !settle(window, wall)) {
    std::cerr << (opened ? "the opened layout never settled" : "the layout never opened")
              << std::endl;
    return 1;
  }
  constexpr double kMiB = 1024.0 * 1024.0;
  // Printed at the end on one line: the application logs to the same output meanwhile.
  std::ostringstream figures;
  figures << opening.longestBusyMilliseconds() << " " << opening.longestGapMilliseconds() << " "
          << threadCpuMilliseconds() - cpuBefore << " "
          << (processStatusBytes("VmHWM:") - before) / kMiB << " "
          << static_cast<double>(wall.elapsed()) / 1e3;
  if (zoom) {
    EventLoopGapProbe zooming;
    const double zoomCpuBefore = threadCpuMilliseconds();
    zoomAtFirstPlacement(state, canvas, 24);
    if (state.canvasView().zoom() < CanvasView::kMaximumZoom) {
      std::cerr << "the wheel did not zoom to 400 %" << std::endl;
      return 1;
    }
    settle(window, wall);
    zoomAtFirstPlacement(state, canvas, -24);
    if (!settle(window, wall)) {
      std::cerr << "the zoomed layout never settled" << std::endl;
      return 1;
    }
    figures << " " << zooming.longestBusyMilliseconds() << " " << zooming.longestGapMilliseconds()
            << " " << threadCpuMilliseconds() - zoomCpuBefore << " "
            << (processStatusBytes("VmHWM:") - before) / kMiB;
  }
  std::cout << figures.str() << std::endl;
  return 0;
}

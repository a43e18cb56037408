// Shows the real main window with a sheet of eight phone photos and a scripted printer on the
// USB bus, presses Print & Cut and prints what the click cost the main thread, in milliseconds,
// on one line: the most processor time it spent between two turns of its event loop, the
// longest time between two turns, and its whole processor time over the second after the
// click. Time is the application's own clock, moved on with the real one.
//
//   glimra_print_click_probe [WIDTHxHEIGHT] [dark] [--screenshot FILE]
//
// The screenshot is the window once the progress sheet has stood for a second; FILE with
// "-window" before ".png" is the window before the click.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <iostream>

#include "../app_probe.h"
#include "../event_loop_gap.h"
#include "../phone_photo.h"
#include "app/app_delegate.h"
#include "app/glimra_app.h"
#include "printercontrol/controller_fixture.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/device_picker_view.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/print_and_cut_button.h"
#include "ui/kit/appearance.h"
#include "ui/mainwindow/main_window_view.h"

namespace {

using namespace glimra;

const std::string kSerial = "S1-PROBE-0001";
constexpr int kPhotos = 8;

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    qputenv(variable, home.path().toUtf8());
  QApplication app(argc, argv);
  QSize windowSize(1400, 900);
  bool dark = false;
  QString screenshot;
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == "dark") {
      dark = true;
    } else if (argument == "--screenshot" && i + 1 < arguments.size()) {
      screenshot = arguments[++i];
    } else if (const QStringList sides = argument.split('x'); sides.size() == 2) {
      windowSize = QSize(sides[0].toInt(), sides[1].toInt());
    }
  }

  // The printer is known and plugged in when the application starts, as on a user's desk.
  testing::VirtualClock clock;
  auto usb = std::make_unique<testing::FakeUsbSource>(clock);
  usb->printers.push_back({kSerial, "RevOdu S1"});
  usb->ports[kSerial].setup = [](testing::FakePrinter& printer) {
    printer.script({testing::PrinterFrame::busy(3018, testing::jobRecord(3, 3018)),
                    testing::PrinterFrame::busy(3031, testing::jobRecord(9))});
  };
  KnownPrinterStore::shared().trustSerial(kSerial);
  GlimraApp::Services services;
  services.usb = std::move(usb);
  services.ble = std::make_unique<testing::FakeBLESource>(clock);
  services.clock = &clock;
  GlimraApp glimra(std::move(services));
  FollowingClock following(clock);
  glimra.show();
  if (dark) QApplication::setPalette(paletteFor(Appearance::dark));
  MainWindowView& window = glimra.mainWindow();
  window.resize(windowSize);
  window.move(0, 0);
  if (!QTest::qWaitForWindowExposed(&window) ||
      !waitFor([&glimra] { return glimra.delegate().launchLibraryLoaded; }, 30000)) {
    std::cerr << "the window or its library never came" << std::endl;
    return 1;
  }
  AppState& state = glimra.state();

  // Eight photos as the library keeps them, two across and four down.
  QTemporaryDir photos;
  std::vector<Sticker> stickers;
  for (int i = 0; i < kPhotos; ++i)
    stickers.push_back(
        photoStickerOf(phonePhoto(photos, i, kStoredPhotoWidth, kStoredPhotoHeight)));
  PhotoSheet sheet = photoSheetOf(std::move(stickers), 2, {74, 70}, {140, 120}, {110, 82});
  state.setLibrary({sheet.group});
  state.setPlacements(std::move(sheet.placements));

  auto* button = window.inspector()->findChild<PrintAndCutButton*>();
  CanvasWidget& canvas = *window.canvas();
  if (button == nullptr || !waitFor(
                               [&] {
                                 return !state.discoveredPrinters().empty() && button->canPrint() &&
                                        button->printerIsReady() && canvas.areImagesSettled();
                               },
                               30000)) {
    std::cerr << "the sheet or the printer never got ready" << std::endl;
    return 1;
  }
  // The picker the launch showed before the printer answered, closed as the user does.
  if (auto* picker = canvas.findChild<DevicePickerView*>()) picker->flow().dismiss();
  waitFor([&canvas] { return canvas.findChild<DevicePickerView*>() == nullptr; }, 5000);
  // The window painted and at rest, as a user finds it before the click.
  waitMs(1500);
  const auto shoot = [&window](const QString& path) {
    const QRect area = window.geometry();
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(path);
  };
  if (!screenshot.isEmpty()) {
    shoot(QString(screenshot).replace(QStringLiteral(".png"), QStringLiteral("-window.png")));
    waitMs(200);
  }

  EventLoopGapProbe probe;
  waitMs(100);
  const double cpuBefore = threadCpuMilliseconds();
  QTimer::singleShot(0, button, [button] {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->printArea().center());
  });
  waitMs(1000);
  const double cpuSecond = threadCpuMilliseconds() - cpuBefore;
  const double longestBusy = probe.longestBusyMilliseconds();
  const double longestGap = probe.longestGapMilliseconds();
  if (!state.printQueue().showProgress()) {
    std::cerr << "the click showed no progress sheet" << std::endl;
    return 1;
  }
  if (!screenshot.isEmpty()) shoot(screenshot);
  std::cout << longestBusy << " " << longestGap << " " << cpuSecond << std::endl;
  return 0;
}

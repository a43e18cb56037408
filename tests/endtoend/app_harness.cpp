#include "app_harness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "library/library_manager.h"
#include "library/library_manager_fixture.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "ui/mainwindow/main_window_view.h"

namespace glimra::testing {

AppHarness::AppHarness() {
  auto usb = std::make_unique<FakeUsbSource>(clock_);
  usb_ = usb.get();
  GlimraApp::Services services;
  services.usb = std::move(usb);
  services.ble = std::make_unique<FakeBLESource>(clock_);
  services.clock = &clock_;
  services.dialogs = &dialogs_;
  app_ = std::make_unique<GlimraApp>(std::move(services));
  app_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&app_->mainWindow()));
  settle();
}

AppHarness::~AppHarness() = default;

AppState& AppHarness::state() {
  return app_->state();
}
MainWindowView& AppHarness::window() {
  return app_->mainWindow();
}
PrintQueue& AppHarness::queue() {
  return app_->state().printQueue();
}

void AppHarness::plugInPrinter(const std::string& serial) {
  // Trusted, as the device picker's Add leaves a printer the user chose.
  KnownPrinterStore::shared().trustSerial(serial);
  usb_->printers.push_back({serial, "RevOdu S1"});
  usb_->ports[serial].setup = [](FakePrinter& printer) {
    printer.script(
        {PrinterFrame::busy(3018, jobRecord(3, 3018)), PrinterFrame::busy(3031, jobRecord(9))});
  };
  if (usb_->attached) usb_->attached();
  runUntil([this] { return !state().discoveredPrinters().empty(); }, std::chrono::seconds(5));
}

void AppHarness::importIntoLibrary(const QStringList& paths) {
  finish(app_->library().importFiles(paths, std::nullopt, state()));
  settle();
}

void AppHarness::placeOnSheet(const std::string& stickerName) {
  const auto found = state().library().findSticker(
      [&stickerName](const Sticker& sticker) { return sticker.name == stickerName; });
  ASSERT_TRUE(found) << "no sticker " << stickerName;
  const Sticker& sticker = state().library().stickerAt(*found);
  state().addSticker(sticker.id, Point{60, 60}, Size{40, 30}, &window().undoManager());
  settle();
}

void AppHarness::pressPrint() {
  const auto printer = queue().choosePrinterForNextJob();
  ASSERT_TRUE(printer) << "no ready printer";
  queue().enqueuePrintJob(printer);
  settle();
}

bool AppHarness::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  constexpr std::chrono::milliseconds step{100};
  for (std::chrono::milliseconds passed{0}; passed < limit; passed += step) {
    settle();
    if (done()) return true;
    clock_.advance(step);
  }
  settle();
  return done();
}

void AppHarness::settle() {
  clock_.settle();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool AppHarness::screenshot(const QString& path) {
  settle();
  return window().grab().save(path);
}

}  // namespace glimra::testing

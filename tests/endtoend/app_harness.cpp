/*
 * Runs the real application on fake USB and BLE sources, scripted dialogs and a virtual clock, and
 * feeds it the mouse and drag events a user would cause. The constructor returns with the window
 * shown and the library loaded; after that a sticker must be imported before it can be placed, and
 * a printer plugged in before pressPrint. Steps that wait for a result do so through runUntil. A
 * failed ASSERT ends just the step it is in, so the calling test goes on to its next line.
 */
#include "app_harness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTest>

#include "app/app_delegate.h"
#include "library/library_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/event_wait.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/print_and_cut_button.h"
#include "ui/mainwindow/library_group_list.h"
#include "ui/mainwindow/library_groups_layout.h"
#include "ui/mainwindow/library_sidebar_rules.h"
#include "ui/mainwindow/library_sidebar_view.h"
#include "ui/mainwindow/main_window_view.h"

namespace glimra::testing {

AppHarness::OwnDataHome::OwnDataHome() : before_(qgetenv("XDG_DATA_HOME")) {
  EXPECT_TRUE(folder_.isValid());
  qputenv("XDG_DATA_HOME", folder_.path().toUtf8());
}

// The body runs before folder_ is destroyed, so the variable has its earlier value again by the
// time the folder is deleted.
AppHarness::OwnDataHome::~OwnDataHome() {
  qputenv("XDG_DATA_HOME", before_);
}

AppHarness::AppHarness() {
  // The launch's update check and announcement ask a closed local port, never the network.
  UserDefaults::standard().setText("announcementFeedBaseURL", "http://127.0.0.1:9");
  // The pointer is kept before ownership moves on through services, so the harness can still
  // change what is plugged in.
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
  // The library loads on a worker after the window appears; files opened before that wait.
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return app_->delegate().launchLibraryLoaded; }, kEventWaitCapMs));
  settle();
}

// Members go in reverse order: the application first, while the clock and dialogs it was given
// pointers to still exist, and the data folder last.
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

void AppHarness::setUpPrinterLinks(const std::string& serial,
                                   std::function<void(FakePrinter&)> more) {
  auto& setup = usb_->ports[serial].setup;
  // The capture copies the setup stored so far before the assignment replaces it, so calls add up:
  // the script from plugInPrinter, then a first `more`, then a second, on the same link.
  // plugInPrinter assigns afresh, so it has to come first.
  setup = [setup, more = std::move(more)](FakePrinter& printer) {
    if (setup) setup(printer);
    more(printer);
  };
}

void AppHarness::unplugPrinter(const std::string& serial) {
  std::erase_if(usb_->printers,
                [&serial](const UsbPrinterInfo& info) { return info.serial == serial; });
  // The link setup goes with the port, so after plugging in again setUpPrinterLinks must be called
  // anew, and a reference from printerPort must not be used past this point.
  usb_->ports.erase(serial);
  if (usb_->detached) usb_->detached();
  settle();
}

void AppHarness::importIntoLibrary(const QStringList& paths) {
  const std::size_t before = totalStickerCount(state().library());
  ASSERT_TRUE(window().librarySidebar()->importFiles(paths)) << "the sidebar refused the files";
  // Decoding and tracing run on worker threads in real time, so the wait is bounded in real
  // time too (a loaded machine runs through minutes of virtual time in a second or two); the
  // import is done when the library has every new sticker and has stopped scanning.
  const auto done = [this, before, &paths] {
    // The count must match exactly, so each path has to add one sticker: with 2 in the library and
    // 3 paths, it waits for 5.
    return !app_->library().isScanning() &&
           totalStickerCount(state().library()) == before + std::size_t(paths.size());
  };
  QElapsedTimer real;
  real.start();
  bool imported = false;
  while (!imported && real.elapsed() < kEventWaitCapMs)
    imported = runUntil(done, std::chrono::seconds(1));
  ASSERT_TRUE(imported) << "the import did not finish";
}

void AppHarness::placeOnSheet(const std::string& stickerName) {
  LibraryGroupList& list = *window().librarySidebar()->groupList();
  std::optional<QPoint> thumb;
  const StickerLibrary& library = state().library();
  for (std::size_t g = 0; g < library.size() && !thumb; ++g) {
    const auto& stickers = library[g].stickers;
    for (std::size_t i = 0; i < stickers.size(); ++i) {
      if (stickers[i].name != stickerName) continue;
      // The library's group and sticker indexes are used on the sidebar's layout, so both must
      // keep the same order; the first sticker of that name wins.
      thumb = list.groupsLayout().groups().at(g).thumbRect(i).center().toPoint();
      break;
    }
  }
  ASSERT_TRUE(thumb) << "no sticker " << stickerName << " in the sidebar";

  // The drag out of the sidebar: the platform's drag loop cannot be driven by a test, so the
  // drag's data is taken as it starts and dropped on the sheet the way the loop would.
  QMimeData dragged;
  // The QDrag owns its mime data, so each format is copied into `dragged`, which outlives the drag
  // and serves the three events below.
  list.setDragRunner([&dragged](QDrag& drag) {
    for (const QString& format : drag.mimeData()->formats())
      dragged.setData(format, drag.mimeData()->data(format));
  });
  QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, *thumb);
  // A Manhattan distance of 30 + 10 = 40, past Qt's default drag start distance of 10 pixels.
  QTest::mouseMove(&list, *thumb + QPoint(30, 10));
  QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, *thumb + QPoint(30, 10));
  // The runner refers to the local `dragged`, so it must not stay set after this function.
  list.setDragRunner({});
  ASSERT_FALSE(dragged.formats().isEmpty()) << "the thumbnail started no drag";

  CanvasWidget& canvas = *window().canvas();
  const QPointF onSheet = canvas.rect().center();
  QDragEnterEvent enter(onSheet.toPoint(), Qt::CopyAction, &dragged, Qt::LeftButton,
                        Qt::NoModifier);
  QCoreApplication::sendEvent(&canvas, &enter);
  QDragMoveEvent move(onSheet.toPoint(), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&canvas, &move);
  ASSERT_TRUE(move.isAccepted()) << "the sheet refused the drag";
  const std::size_t before = state().placements().size();
  QDropEvent drop(onSheet, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&canvas, &drop);
  ASSERT_TRUE(drop.isAccepted()) << "the sheet refused the drop";
  ASSERT_TRUE(runUntil([this, before] { return state().placements().size() == before + 1; },
                       std::chrono::seconds(10)))
      << "the dropped sticker never landed";
}

void AppHarness::pressPrint() {
  auto* button = window().inspector()->findChild<PrintAndCutButton*>();
  ASSERT_NE(button, nullptr) << "no print button in the inspector";
  ASSERT_TRUE(button->canPrint()) << "the print button is off";
  ASSERT_TRUE(button->printerIsReady()) << "no ready printer";
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->printArea().center());
  settle();
}

// Checks before each move of the clock, so a condition that already holds costs no virtual time. A
// limit of 1 s gives checks at 0, 100 and so on to 900 ms, then the one after the loop at 1000 ms;
// a limit of 250 ms is rounded up to 300.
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
  // Handling an event can post others, so the queue is run more than once, each round for up to
  // about 5 ms.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool AppHarness::screenshot(const QString& path) {
  settle();
  return window().grab().save(path);
}

}  // namespace glimra::testing

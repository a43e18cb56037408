#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <memory>

#include "app/app_delegate.h"
#include "app/glimra_app.h"
#include "platform/user_defaults.h"
#include "printercontrol/controller_fixture.h"
#include "state/app_state.h"
#include "support/event_wait.h"
#include "support/fake_dialogs.h"
#include "ui/mainwindow/main_window_view.h"

namespace glimra::testing {

// The application with fake printer sources and dialogs, in the test's own home.
struct AppFixture : ::testing::Test {
  VirtualClock clock;
  FakeDialogs dialogs;
  FakeUsbSource* usb = nullptr;
  FakeBLESource* ble = nullptr;

  std::unique_ptr<GlimraApp> makeApp() {
    // The launch's update check and announcement ask a closed local port, never the network.
    UserDefaults::standard().setText("announcementFeedBaseURL", "http://127.0.0.1:9");
    GlimraApp::Services services;
    auto usbSource = std::make_unique<FakeUsbSource>(clock);
    auto bleSource = std::make_unique<FakeBLESource>(clock);
    usb = usbSource.get();
    ble = bleSource.get();
    services.usb = std::move(usbSource);
    services.ble = std::move(bleSource);
    services.clock = &clock;
    services.dialogs = &dialogs;
    return std::make_unique<GlimraApp>(std::move(services));
  }
  // The application shown, its library loaded and its window in front, with one placement of
  // 40 x 40 mm on the sheet.
  static void showWithOnePlacement(GlimraApp& app) {
    app.show();
    waitForLibrary(app);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.mainWindow()));
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = Uuid::random();
    placement.size = Size{40, 40};
    app.state().setPlacements({placement});
  }
  // The library loads on a worker after the window appears, and a file handed at launch is
  // read on a worker after it; this lets both end.
  static void waitForLibrary(GlimraApp& app) {
    QElapsedTimer timer;
    timer.start();
    while ((!app.delegate().launchLibraryLoaded || app.state().isOpeningDocument()) &&
           timer.elapsed() < kEventWaitCapMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(app.delegate().launchLibraryLoaded);
    ASSERT_FALSE(app.state().isOpeningDocument());
  }
};

}  // namespace glimra::testing

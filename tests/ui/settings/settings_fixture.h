#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "printercontrol/controller_fixture.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/fake_dialogs.h"

namespace glimra::testing {

// An application state and a printer controller with their own defaults, clock and dialogs,
// for the settings window's tabs.
struct SettingsFixture : ::testing::Test, ControllerFixture {
  KnownPrinterStore knownPrinters{defaults};
  FakeDialogs dialogs;
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters, &dialogs}};

  // A USB printer that answers its property query with these values, in the order the
  // controller asks for them (model, MAC, serial, PCBA serial, firmware, hardware, media,
  // auto-off seconds, state, sub-state, alerts).
  void attachAnsweringPrinter(const std::string& serial, json::Value properties) {
    attachUsb(serial).setup = [properties](FakePrinter& printer) {
      printer.answer =
          [properties](const FakePrinter::Command& command) -> std::optional<json::Value> {
        if (command.method != "get-prop") return std::nullopt;
        return json::Value{{"result", properties}};
      };
    };
  }

  // Lets the tabs run their once-per-turn refresh.
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  // Under GLIMRA_SETTINGS_SCREENSHOT=<folder>, saves the widget as <folder>/<name>.png so a
  // person can look at it (run under xvfb-run with QT_QPA_PLATFORM=xcb).
  static void screenshot(QWidget& widget, const QString& name) {
    const QByteArray folder = qgetenv("GLIMRA_SETTINGS_SCREENSHOT");
    if (folder.isEmpty()) return;
    widget.show();
    settle();
    QTest::qWait(300);
    widget.grab().save(QString::fromLocal8Bit(folder) + u'/' + name + QStringLiteral(".png"));
  }
};

}  // namespace glimra::testing

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/glimra_app.h"
#include "printercontrol/controller_fixture.h"
#include "support/fake_dialogs.h"
#include "support/virtual_clock.h"

namespace glimra {
class MainWindowView;
class PrintQueue;
}  // namespace glimra

namespace glimra::testing {

// The whole application as a person uses it: the real main window on a real display
// (run under xvfb-run), a temporary home, scripted dialogs, and a scripted printer on the
// USB bus. Time is virtual: the harness moves it on while it waits, so a print job's
// settling and polling take no real seconds. Each step is one thing a user does.
class AppHarness {
 public:
  AppHarness();
  ~AppHarness();

  GlimraApp& app() { return *app_; }
  AppState& state();
  MainWindowView& window();
  PrintQueue& queue();
  FakeDialogs& dialogs() { return dialogs_; }

  // A trusted printer plugged in by USB that takes every job and finishes it a few seconds
  // later.
  void plugInPrinter(const std::string& serial);
  // Every link opened to the printer from now on is set up further by `more` (its pace, what
  // it does as a chunk arrives).
  void setUpPrinterLinks(const std::string& serial, std::function<void(FakePrinter&)> more);
  // The printer's cable pulled: it is neither listed nor reachable until plugged in again.
  void unplugPrinter(const std::string& serial);
  // The links opened to a plugged-in printer, each with what it was sent.
  const FakePort& printerPort(const std::string& serial) { return usb_->ports[serial]; }

  // Files into the library through the sidebar, as a drop on it imports them.
  void importIntoLibrary(const QStringList& paths);
  // The library sticker of that name dragged from its sidebar thumbnail onto the sheet.
  void placeOnSheet(const std::string& stickerName);
  // The inspector's print button clicked.
  void pressPrint();

  // Moves virtual time on in small steps, letting the window work, until `done` holds or
  // `limit` has passed; whether it holds.
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::minutes(2));
  // Lets queued events and painting happen without moving time.
  void settle();
  // The virtual time the application runs on.
  Clock::TimePoint now() const { return clock_.now(); }

  // The window as it looks now, saved to `path`.
  bool screenshot(const QString& path);

 private:
  // A data folder of the harness's own for as long as it lasts, as a new user has: the library
  // an earlier test's application left there, saved or not as its timing fell, is not this one's.
  class OwnDataHome {
   public:
    OwnDataHome();
    ~OwnDataHome();

   private:
    QTemporaryDir folder_;
    QByteArray before_;
  };

  OwnDataHome dataHome_;
  VirtualClock clock_;
  FakeDialogs dialogs_;
  FakeUsbSource* usb_ = nullptr;
  std::unique_ptr<GlimraApp> app_;
};

}  // namespace glimra::testing

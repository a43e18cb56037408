#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "platform/app_pools.h"

// Qt defines QT_WIDGETS_LIB in every program that links Qt Widgets; those need a
// QApplication, the others stay on the lighter QCoreApplication.
#ifdef QT_WIDGETS_LIB
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Every test program runs with its own empty configuration, data and state folders, so the
// user's real settings and library are never read or touched.
int main(int argc, char** argv) {
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
  // Offscreen unless a platform is named, so a window can be looked at under xvfb-run.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Web views run as root in CI, where Chromium refuses its sandbox.
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

  testing::InitGoogleTest(&argc, argv);
  int code = 0;
  {
    TestApplication app(argc, argv);
    code = RUN_ALL_TESTS();
  }
  // As the application's own main does: work that only reads (the subject network read ahead
  // of a selection) is left behind rather than torn down under it by the static objects.
  home.remove();
  return glimra::endLeavingUnwaitedWork(code);
}

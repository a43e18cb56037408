#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>

// Every test program runs with its own empty configuration and data folders, so the
// user's real settings and library are never read or touched.
int main(int argc, char** argv) {
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");

  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

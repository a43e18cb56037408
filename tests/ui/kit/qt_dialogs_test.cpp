#include "ui/kit/qt_dialogs.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace glimra {
namespace {

// Escape, or closing the box, answers an alert with its last button, the one that backs out;
// a box that Escape did not end is ended with its first button, so the test always goes on.
TEST(QtDialogsAlert, EscapeAnswersWithTheLastButton) {
  const struct {
    QStringList buttons;
    bool closeInstead;
  } cases[] = {
      {{"Save", "Don't Save", "Cancel"}, false},
      {{"Try Again", "Quit Anyway", "Cancel"}, false},
      {{"Save", "Don't Save", "Cancel"}, true},
      {{"OK"}, false},
  };
  QtDialogs dialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buttons.join(", ").toStdString() + (c.closeInstead ? ", closed" : ""));
    bool escapeEndedIt = true;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      if (c.closeInstead) {
        box->close();
      } else {
        QTest::keyClick(box, Qt::Key_Escape);
      }
      QCoreApplication::processEvents();
      if (box->isVisible()) {
        escapeEndedIt = false;
        box->buttons().front()->click();
      }
    });
    Alert alert;
    alert.message = QStringLiteral("Save changes to \u201cTrip\u201d?");
    alert.buttons = c.buttons;
    const AlertAnswer answer = dialogs.runAlert(alert);
    EXPECT_TRUE(escapeEndedIt);
    EXPECT_EQ(answer.button, c.buttons.size() - 1);
  }
}

}  // namespace
}  // namespace glimra

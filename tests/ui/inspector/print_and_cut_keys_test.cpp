#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <chrono>

#include "inspector_fixture.h"
#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "support/colour_contrast.h"
#include "support/focus_ring_probe.h"
#include "ui/inspector/inspector_print_header.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/print_and_cut_button.h"
#include "ui/kit/appearance.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;

// The print button and its copies worked from the keyboard alone, in the pane as the window
// shows it, with a sticker on the sheet and no printer.
struct PrintAndCutKeysTest : InspectorFixture {
  LibraryManager library;
  UndoManager undo;
  std::unique_ptr<InspectorView> view;
  PrintAndCutButton* button = nullptr;

  void SetUp() override {
    place(addSticker("Cat"));
    view = std::make_unique<InspectorView>(WindowContext{state, library, undo, immediateCuts});
    view->resize(320, 1400);
    view->show();
    QApplication::setActiveWindow(view.get());
    QApplication::processEvents();
    button = view->printHeader()->printButton();
  }

  // Where the keys go after `key` is pressed on the widget that holds them.
  QWidget* press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, nullptr);
    if (focus != nullptr) QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
    return QApplication::focusWidget();
  }

  // The keys on the print part (or the copies after it), as Tab from the control before it
  // hands them on.
  void tabTo(QWidget* stop) {
    QWidget* before = button->previousInFocusChain();
    while (before->focusPolicy() == Qt::NoFocus || !before->isVisible()) {
      before = before->previousInFocusChain();
    }
    before->setFocus(Qt::TabFocusReason);
    while (QApplication::focusWidget() != stop && press(Qt::Key_Tab) != stop) {
      ASSERT_TRUE(button->isAncestorOf(QApplication::focusWidget()) ||
                  QApplication::focusWidget() == button)
          << "Tab left the print button before reaching the stop";
    }
  }

  std::int64_t copies() const { return state.sheetSettings().sheetCopies; }
};

TEST_F(PrintAndCutKeysTest, TabReachesThePrintPartThenTheCopiesEachWithItsRingInSight) {
  QWidget* start = view->printHeader()->printerMenuRow();
  start->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  const TabWalk walk = walkTabStops(*start);
  EXPECT_TRUE(walk.unseen.isEmpty()) << walk.unseen.join(", ").toStdString();
  const auto at = std::find(walk.stops.begin(), walk.stops.end(), button);
  ASSERT_NE(at, walk.stops.end()) << "the print part is a Tab stop";
  ASSERT_NE(at + 1, walk.stops.end());
  EXPECT_EQ(*(at + 1), button->copiesKeyStop()) << "the copies come right after it";
}

// The ring of the print part and of the copies stands out from the button under it, at the
// 3:1 that a control's outline needs, in both looks, with the pointer over the button (its
// cyan fill) and away (its magenta one).
TEST_F(PrintAndCutKeysTest, TheRingsStandOutOnTheButtonInBothLooksAndUnderThePointer) {
  for (const Appearance look : {Appearance::light, Appearance::dark}) {
    view->setPalette(paletteFor(look));
    for (const bool hovered : {false, true}) {
      for (QWidget* stop : {static_cast<QWidget*>(button), button->copiesKeyStop()}) {
        SCOPED_TRACE(::testing::Message() << (look == Appearance::dark ? "dark" : "light")
                                          << (hovered ? ", hovered, " : ", ")
                                          << (stop == button ? "print part" : "copies"));
        ASSERT_NO_FATAL_FAILURE(tabTo(stop));
        if (hovered) {
          QTest::mouseMove(button, button->printArea().center());
        } else {
          QTest::mouseMove(view.get(), QPoint(1, view->height() - 2));
        }
        QApplication::processEvents();
        ASSERT_EQ(button->underMouse(), hovered);
        const QImage with = button->grab().toImage();
        stop->clearFocus();
        QApplication::processEvents();
        const QImage without = button->grab().toImage();
        const Difference ring = differenceOf(with, without);
        ASSERT_GT(ring.pixels, 40) << "a ring shows";
        int clear = 0;
        for (int y = ring.box.top(); y <= ring.box.bottom(); ++y) {
          for (int x = ring.box.left(); x <= ring.box.right(); ++x) {
            if (contrast(with.pixelColor(x, y), without.pixelColor(x, y)) >= 3) ++clear;
          }
        }
        EXPECT_GT(clear, ring.pixels * 3 / 4) << clear << " of " << ring.pixels << " pixels";
      }
    }
  }
}

TEST_F(PrintAndCutKeysTest, ReturnAndSpaceOnThePrintPartOpenThePickerWithoutAPrinter) {
  ASSERT_EQ(button->title(), "Connect Printer");
  for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    state.setShowDevicePicker(false);
    ASSERT_NO_FATAL_FAILURE(tabTo(button));
    ASSERT_EQ(QApplication::focusWidget(), button);
    press(key);
    EXPECT_TRUE(state.showDevicePicker());
    EXPECT_TRUE(state.printQueue().printQueue().empty());
  }
}

TEST_F(PrintAndCutKeysTest, ArrowsAndSignsStepTheCopiesOncePerPressWithinTheLimits) {
  ASSERT_NO_FATAL_FAILURE(tabTo(button->copiesKeyStop()));
  editSheet([](SheetSettings& s) { s.sheetCopies = 98; });
  press(Qt::Key_Up);
  EXPECT_EQ(copies(), 99);
  clock.advance(1s);
  EXPECT_EQ(copies(), 99) << "a key press is no press-and-hold";
  press(Qt::Key_Up);
  press(Qt::Key_Plus);
  EXPECT_EQ(copies(), 99) << "plus is at its limit";
  press(Qt::Key_Down);
  press(Qt::Key_Minus);
  EXPECT_EQ(copies(), 97);

  editSheet([](SheetSettings& s) { s.sheetCopies = 2; });
  press(Qt::Key_Down);
  EXPECT_EQ(copies(), 1);
  press(Qt::Key_Down);
  EXPECT_EQ(copies(), 1) << "minus is at its limit";
  clock.advance(1s);
  EXPECT_EQ(copies(), 1);
  EXPECT_EQ(QApplication::focusWidget(), button->copiesKeyStop());
}

TEST_F(PrintAndCutKeysTest, ReturnOrADigitTypesTheCopiesAndTheKeysComeBack) {
  QWidget* stop = button->copiesKeyStop();
  ASSERT_NO_FATAL_FAILURE(tabTo(stop));
  editSheet([](SheetSettings& s) { s.sheetCopies = 3; });

  // Return edits the number shown; what is typed replaces it, Return stores it.
  EXPECT_EQ(press(Qt::Key_Return), button->copiesField());
  EXPECT_TRUE(button->isEditingCopies());
  EXPECT_EQ(button->copiesField()->text(), "3");
  QTest::keyClicks(button->copiesField(), "12");
  EXPECT_EQ(press(Qt::Key_Return), stop);
  EXPECT_FALSE(button->isEditingCopies());
  EXPECT_EQ(copies(), 12);
  press(Qt::Key_Space);
  EXPECT_FALSE(state.showDevicePicker()) << "Return and Space here are not the print part's";

  // A digit starts the number afresh.
  EXPECT_EQ(press(Qt::Key_4), button->copiesField());
  press(Qt::Key_2);
  EXPECT_EQ(press(Qt::Key_Enter), stop);
  EXPECT_EQ(copies(), 42);

  // Escape leaves the copies as they were.
  press(Qt::Key_Return);
  QTest::keyClicks(button->copiesField(), "50");
  EXPECT_EQ(press(Qt::Key_Escape), stop);
  EXPECT_FALSE(button->isEditingCopies());
  EXPECT_FALSE(button->copiesField()->isVisible());
  EXPECT_EQ(copies(), 42);
}

}  // namespace
}  // namespace glimra::testing

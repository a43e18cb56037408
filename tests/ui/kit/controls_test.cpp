/*
 * Drives the kit's controls as a user would, with simulated clicks, keys and pointer moves, and
 * then reads back their value, their look and their layout. An event goes to the inner part (the
 * switch or the segment row), which changes the value held by the outer control, and that control
 * emits its edited signal, counted here by a QSignalSpy. What depends on numbers alone, such as
 * the chrome's colours, the spring and the segment widths, is checked without showing a widget.
 * Where Qt delivers work later, through the event loop, a test has to process events or wait
 * before it reads the result.
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "support/event_wait.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_labeled_control.h"
#include "ui/kit/glim_menu_button.h"
#include "ui/kit/glim_picker.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/spring.h"
#include "ui/kit/themed_label.h"

namespace glimra {
namespace {

const QColor white(255, 255, 255);

TEST(ControlStyle, PresetsDifferOnlyWhereTheyShould) {
  // A preset's name does not tell its plain text colour: red writes in its signal colour, magenta
  // in the secondary text colour.
  EXPECT_EQ(GlimControlStyle::red().foreground, Color::signalRed());
  EXPECT_EQ(GlimControlStyle::magenta().foreground, Color::themeTextSecondary());
  EXPECT_EQ(GlimControlStyle::green().prominentForeground, Color::themeInk());
  EXPECT_EQ(GlimControlStyle::orange().cornerRadius, 8);
  EXPECT_NEAR(GlimControlStyle::magenta().track.dark.alphaF(), 0.12, 0.002);
}

TEST(ButtonChrome, PicksTextFillAndBorderByState) {
  for (const auto* style :
       {&GlimControlStyle::magenta(), &GlimControlStyle::red(), &GlimControlStyle::orange()}) {
    const GlimButtonChrome prominent{*style, true};
    EXPECT_EQ(prominent.textColor().resolved(Appearance::dark), white);
    EXPECT_EQ(prominent.textColor().resolved(Appearance::light), QColor(14, 10, 20));
  }
  const GlimButtonChrome green{GlimControlStyle::green(), true};
  EXPECT_EQ(green.textColor().resolved(Appearance::dark), white);  // themeInk is white in dark
  EXPECT_EQ(green.textColor(), Color::themeInk());
  // The outer parentheses keep the comma between the braces from splitting the macro's arguments.
  EXPECT_EQ((GlimButtonChrome{GlimControlStyle::red(), false}).textColor(), Color::signalRed());

  // One chrome is taken through its states in turn, so each check builds on the flags set before
  // it.
  GlimButtonChrome plain{GlimControlStyle::magenta(), false};
  EXPECT_EQ(plain.borderColor(), GlimControlStyle::magenta().stroke);
  plain.isHovered = true;
  EXPECT_NEAR(plain.borderColor().light.alphaF(), 0.32, 0.002);
  EXPECT_NEAR(plain.fillColor().light.alphaF(), 0.98, 0.002);
  // isHovered is still true here, so the faded opacity is shown to hold for a disabled button
  // under the pointer too.
  plain.isEnabled = false;
  EXPECT_EQ(plain.opacity(), 0.55);
}

TEST(Button, DisabledButtonDoesNothing) {
  GlimButton button("Print", GlimControlWidth::fixed(90), GlimControlStyle::magenta(), true);
  QSignalSpy clicks(&button, &QAbstractButton::clicked);
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  button.setEnabled(false);
  // The first click shows that the spy and the click position work, so a count that stays at 1 can
  // only come from the button being disabled.
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(button.chrome().opacity(), 0.55);
  EXPECT_EQ(button.width(), 90);
}

TEST(Button, PointerOverTheButtonGivesTheHoverLook) {
  GlimButton button("Print", GlimControlWidth::fixed(90), GlimControlStyle::magenta(), false);
  button.show();
  EXPECT_FALSE(button.chrome().isHovered);
  QTest::mouseMove(&button, QPoint(10, 10));
  // Hover may arrive only once the event loop runs, so this polls until the flag is set and gives
  // up at the cap.
  EXPECT_TRUE(QTest::qWaitFor([&] { return button.chrome().isHovered; }, testing::kEventWaitCapMs));
}

TEST(Button, MenuButtonOpensItsMenu) {
  GlimMenuButton button("Add", GlimControlWidth::flexible(), GlimControlStyle::green(), false);
  button.menu()->addAction("Trace");
  button.show();
  // The click has to return with the menu still open. A menu run by QMenu::exec() would hold the
  // test here until somebody closed it.
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_TRUE(button.menu()->isVisible());
  // An open popup takes the mouse input of the whole application, so it is closed before the next
  // test clicks on something.
  button.menu()->hide();
}

TEST(LabeledControl, LaysOutOnlyWhatIsGiven) {
  QWidget container;
  container.resize(400, 40);
  // The rows are children of container, which deletes them when it goes out of scope.
  auto* bare = new GlimLabeledControl(std::nullopt, std::nullopt, GlimControlWidth::flexible(),
                                      new QWidget, &container);
  bare->setGeometry(0, 0, 400, 30);
  // A hidden widget gets its resize event only when it is shown, so the frame's geometry is read
  // after this.
  container.show();
  EXPECT_EQ(bare->label(), nullptr);
  EXPECT_EQ(bare->trailingText(), nullptr);
  // All 400 go to the frame: a missing label or trailing text must not leave its gap of 8 behind.
  EXPECT_EQ(bare->frame()->geometry().width(), 400);

  auto* fixed = new GlimLabeledControl(QString("Size"), QString("1.5"), GlimControlWidth::fixed(60),
                                       new QWidget, &container);
  // With a label 30 wide and a trailing text 20 wide, this would be 30 + 8 + 60 + 8 + 20 = 126.
  const int expected =
      fixed->label()->sizeHint().width() + 8 + 60 + 8 + fixed->trailingText()->sizeHint().width();
  EXPECT_EQ(fixed->sizeHint().width(), expected);
  EXPECT_EQ(fixed->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

// A row given a new width lays its control out as a row built with that width does: the frame,
// not only the control in it, and with a bounded frame the room left after it.
TEST(LabeledControl, TakesANewWidthAsIfBuiltWithIt) {
  QWidget container;
  auto* layout = new QVBoxLayout(&container);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* row = new GlimLabeledControl(QString("Size"), std::nullopt, GlimControlWidth::fixed(160),
                                     new QWidget, &container);
  layout->addWidget(row);
  container.resize(400, 40);
  container.show();
  // The label and the gap of 8 after it, which is also the x at which the frame starts.
  const int label = row->label()->sizeHint().width() + 8;

  row->setControlWidth(GlimControlWidth::fixed(64));
  // Qt posts layout requests instead of carrying them out at once, so they are processed before
  // any geometry is read.
  QApplication::processEvents();
  EXPECT_EQ(row->sizeHint().width(), label + 64);
  EXPECT_EQ(row->frame()->width(), 64);

  // The frame may grow, but only to 120. With a label part of 40 it would cover 40 to 160, and the
  // remaining 240 of the row stay empty.
  row->setControlWidth(GlimControlWidth::flexible(std::nullopt, 120));
  QApplication::processEvents();
  EXPECT_EQ(row->width(), 400);
  EXPECT_EQ(row->frame()->geometry(), QRect(label, 0, 120, row->frame()->height()));

  // Now without a bound: the limit of 120 set before has to be lifted again, or the frame would
  // not fill the row.
  row->setControlWidth(GlimControlWidth::flexible());
  QApplication::processEvents();
  EXPECT_EQ(row->frame()->width(), 400 - label);
}

TEST(CaptionLabels, ShowTextInCapitals) {
  // text() itself gives the capitals, so code that compares or searches these labels must use the
  // converted text, not the one passed in.
  EXPECT_EQ(EyebrowLabel("Cut Settings").text(), "CUT SETTINGS");
  EXPECT_EQ(InspectorSubheader("Peel tab").text(), "PEEL TAB");
}

TEST(Toggle, ClicksFlipAndReportTheValue) {
  GlimToggle toggle(false, std::nullopt, std::nullopt, GlimControlWidth::flexible(),
                    GlimControlStyle::green(), false);
  QSignalSpy edits(&toggle, &GlimToggle::isOnEdited);
  toggle.resize(200, 30);
  toggle.show();
  GlimSwitch* knob = toggle.switchButton();
  EXPECT_EQ(knob->size(), QSize(44, 24));
  // The knob's centre stays 12 from either end of the switch: at x = 12 when off and at 44 - 12 =
  // 32 when on.
  EXPECT_EQ(knob->knobCentre(), QPointF(12, 12));

  QTest::mouseClick(knob, Qt::LeftButton);
  EXPECT_TRUE(toggle.isOn());
  ASSERT_EQ(edits.count(), 1);
  EXPECT_EQ(edits.at(0).at(0).toBool(), true);
  // Without animation the knob is at the other end at once.
  EXPECT_EQ(knob->knobCentre(), QPointF(32, 12));
  EXPECT_FALSE(knob->isAnimating());

  // A value from the model is not reported back.
  toggle.setIsOn(false);
  EXPECT_EQ(edits.count(), 1);
  EXPECT_EQ(knob->knobCentre(), QPointF(12, 12));

  // In a wide flexible frame the switch stays 44 x 24, centred.
  const QRect inFrame = knob->geometry();
  // QRect::center() works in whole numbers: in a frame 200 wide the switch covers 78 to 121, its
  // centre comes out as 99 and half the frame is 100. Hence the tolerance of 1.
  EXPECT_NEAR(inFrame.center().x(), knob->parentWidget()->width() / 2, 1);
}

TEST(Toggle, AnimatedClickSlidesTheKnob) {
  GlimToggle toggle(false, QString("Auto save"), std::nullopt, GlimControlWidth::fixed(44),
                    GlimControlStyle::green(), true);
  toggle.show();
  QTest::mouseClick(toggle.switchButton(), Qt::LeftButton);
  EXPECT_TRUE(toggle.switchButton()->isAnimating());
  // Read straight after the click, while the slide is at its start; the wait below lets the event
  // loop carry it to the end.
  EXPECT_LT(toggle.switchButton()->knobProgress(), 0.5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !toggle.switchButton()->isAnimating(); },
                              testing::kEventWaitCapMs));
  // Exactly 1.0, not merely close: once isAnimating() is false, the knob has to rest on its end.
  EXPECT_EQ(toggle.switchButton()->knobProgress(), 1.0);
}

TEST(Toggle, ReadsItsLabelAndStateToScreenReaders) {
  GlimToggle named(true, QString("Snap"), std::nullopt, GlimControlWidth::fixed(44),
                   GlimControlStyle::green(), false);
  // Qt keeps the interface in a cache of its own, so it is not deleted here.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(named.switchButton());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text(QAccessible::Name), "Snap");
  EXPECT_EQ(a->text(QAccessible::Value), "On");
  GlimToggle unnamed(false, std::nullopt, std::nullopt, GlimControlWidth::fixed(44),
                     GlimControlStyle::green(), false);
  QAccessibleInterface* b = QAccessible::queryAccessibleInterface(unnamed.switchButton());
  EXPECT_EQ(b->text(QAccessible::Name), "");
  EXPECT_EQ(b->text(QAccessible::Value), "Off");
}

TEST(Spring, SettlesAtItsTarget) {
  const Spring spring{0.2, 0.82};
  EXPECT_EQ(spring.value(0), 0);
  EXPECT_GT(spring.value(0.1), 0.5);
  EXPECT_NEAR(spring.value(spring.settlingTime()), 1.0, 0.002);
  // Underdamped: it overshoots on the way.
  double peak = 0;
  // Sampling every 0.005 can miss the true peak but never exceed it, so a sample above 1 is proof
  // of the overshoot.
  for (double t = 0; t < 0.5; t += 0.005) peak = std::max(peak, spring.value(t));
  EXPECT_GT(peak, 1.0);
}

// Builds a picker whose labels are the options' own text; an empty tint leaves the accent to the
// style. The widget is constructed directly in the caller's variable. Putting it in a named local
// first would not compile, because widgets can be neither copied nor moved.
GlimPicker makePicker(QVariant selection, std::vector<QVariant> options,
                      GlimSegmentRow::SelectedTint tint = {}) {
  return GlimPicker(std::move(selection), std::move(options), std::nullopt, std::nullopt,
                    GlimControlWidth::fixed(240), GlimControlStyle::magenta(), std::move(tint),
                    [](const QVariant& option, bool) { return option.toString(); });
}

TEST(Picker, SelectsByEqualityAndReportsClicks) {
  {
    auto picker = makePicker("b", {"a", "b", "c"});
    QSignalSpy edits(&picker, &GlimPicker::selectionEdited);
    picker.show();
    GlimSegmentRow* row = picker.segments();
    EXPECT_FALSE(row->isSelected(0));
    EXPECT_TRUE(row->isSelected(1));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->segmentRect(2).center().toPoint());
    EXPECT_EQ(picker.selection(), QVariant("c"));
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(0), QVariant("c"));
    // The gaps between segments select nothing.
    const QPointF gap(row->segmentRect(0).right() + 1.5, row->height() / 2.0);
    // The point lies 1.5 to the right of segment 0, and -1 stands for no segment.
    EXPECT_EQ(row->segmentAt(gap), -1);
  }
  {
    // A selection that is not among the options selects nothing; it does not fall back to the
    // first one.
    auto picker = makePicker("z", {"a", "b"});
    EXPECT_FALSE(picker.segments()->isSelected(0));
    EXPECT_FALSE(picker.segments()->isSelected(1));
  }
  {
    // Segments are matched by value, not by position, so an option given twice is shown as
    // selected twice.
    auto picker = makePicker("a", {"a", "b", "a"});
    EXPECT_TRUE(picker.segments()->isSelected(0));
    EXPECT_TRUE(picker.segments()->isSelected(2));
  }
}

// Segments share the row equally while each label fits its share; a longer one then keeps what
// it needs and the others share the rest; with too little room for all, each shrinks alike.
TEST(Picker, SegmentsShareTheRowByWhatTheirLabelsNeed) {
  // In the second case an equal share is 50; 80 needs more and keeps it, and the other three
  // divide 120 into 40 each. In the third, 60 is over that new share of 40 and is kept as well,
  // which leaves 30 each. In the fourth, needs of 200 meet a room of 100, so every width is
  // halved.
  const struct {
    std::vector<qreal> needs;
    qreal available;
    std::vector<qreal> widths;
  } cases[] = {
      {{40, 30, 30, 35}, 200, {50, 50, 50, 50}},
      {{80, 30, 30, 40}, 200, {80, 40, 40, 40}},
      {{80, 60, 30, 30}, 200, {80, 60, 30, 30}},
      {{80, 60, 30, 30}, 100, {40, 30, 15, 15}},
      {{}, 100, {}},
  };
  for (const auto& c : cases) {
    const std::vector<qreal> widths = segmentWidths(c.needs, c.available);
    // Stops the test on a wrong count, since the loop below uses one index for both vectors.
    ASSERT_EQ(widths.size(), c.widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.widths[i], 1e-9);
  }
}

// From the keyboard the arrows only move the ring: nothing is edited until Space or Return.
TEST(Picker, ArrowsMoveTheKeysAndSpaceOrReturnSelects) {
  auto picker = makePicker("b", {"a", "b", "c"});
  QSignalSpy edits(&picker, &GlimPicker::selectionEdited);
  picker.show();
  // Qt gives keyboard focus only within the active window; without this, hasFocus() could be
  // false.
  QApplication::setActiveWindow(&picker);
  GlimSegmentRow* row = picker.segments();
  row->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(row->hasFocus());
  EXPECT_EQ(row->keySegment(), 1) << "Tab starts on the option in force";
  QTest::keyClick(row, Qt::Key_Right);
  QTest::keyClick(row, Qt::Key_Right);
  EXPECT_EQ(row->keySegment(), 2) << "the last segment stops it";
  EXPECT_EQ(edits.count(), 0);
  EXPECT_EQ(picker.selection(), QVariant("b"));
  QTest::keyClick(row, Qt::Key_Space);
  EXPECT_EQ(picker.selection(), QVariant("c"));
  // Home goes to segment 0 and Left has nowhere further to go, so Return selects "a".
  QTest::keyClick(row, Qt::Key_Home);
  QTest::keyClick(row, Qt::Key_Left);
  QTest::keyClick(row, Qt::Key_Return);
  EXPECT_EQ(picker.selection(), QVariant("a"));
  // Two edits in all, one for Space and one for Return; Home and the arrows added none.
  ASSERT_EQ(edits.count(), 2);
  EXPECT_EQ(edits.at(0).at(0), QVariant("c"));
  EXPECT_EQ(edits.at(1).at(0), QVariant("a"));
  // A click puts the keys where it was.
  QTest::mouseClick(row, Qt::LeftButton, {}, row->segmentRect(2).center().toPoint());
  QTest::keyClick(row, Qt::Key_Left);
  // The keys were last at segment 0, where Left would have stayed. Reaching 1 shows that the click
  // had moved them to 2.
  EXPECT_EQ(row->keySegment(), 1);
}

TEST(Picker, AccentComesFromTheOptionOrTheStyle) {
  auto plain = makePicker("a", {"a"});
  EXPECT_EQ(plain.segments()->accent(0), Color::cmyMagenta());
  // The tint is asked with the option itself and not its index, so a colour follows its option if
  // the order changes.
  auto tinted = makePicker("a", {"a", "b"}, [](const QVariant& option) {
    return option == QVariant("a") ? Color::signalGreen() : Color::signalRed();
  });
  EXPECT_EQ(tinted.segments()->accent(0), Color::signalGreen());
  EXPECT_EQ(tinted.segments()->accent(1), Color::signalRed());
}

}  // namespace
}  // namespace glimra

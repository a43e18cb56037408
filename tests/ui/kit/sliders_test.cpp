/*
 * Exercises the sliders from their arithmetic up to whole widgets in a window. The first tests
 * call the pure functions for reading, formatting, stepping and placing a value; the later ones
 * send mouse, key and wheel events and watch the result through signal spies. An edit by the user
 * is expected as editingChanged(true), the changed values through valueEdited, then
 * editingChanged(false), while setValue reports no edit. Tests that depend on the focus activate
 * their window first, because a widget has the focus only in an active window.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <limits>

#include "ui/kit/glim_slider.h"
#include "ui/kit/inspector_slider.h"
#include "ui/kit/native_slider.h"
#include "ui/kit/themed_label.h"

namespace glimra {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(SliderMath, ReadsOnlyWholePosixNumbers) {
  // The whole text must be a number, so even a stray space on either side refuses it. Overflow is
  // not refused: "1e999" reads as infinity and is left for a later clamp to the range.
  const std::pair<QString, std::optional<double>> cases[] = {
      {"1.5", 1.5},           {"-2", -2.0},           {"+.5", 0.5},           {"3.", 3.0},
      {"1e2", 100.0},         {"inf", inf},           {"-Infinity", -inf},    {"1e999", inf},
      {"1,5", std::nullopt},  {" 1.5", std::nullopt}, {"1.5 ", std::nullopt}, {"nan", std::nullopt},
      {"0x10", std::nullopt}, {"", std::nullopt},     {"abc", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(readTypedNumber(text), expected) << text.toStdString();
  }
}

TEST(SliderMath, FormatsWithAFullStopAndRefusesUnsafeFormats) {
  EXPECT_EQ(formatSliderValue("%.1f", 2.26), "2.3");
  EXPECT_EQ(formatSliderValue("%.0f%%", 40.0), "40%");
  EXPECT_EQ(formatSliderValue("%.2f mm", 1.0), "1.00 mm");
  // Formats that would read a second argument or a string fall back to %g.
  EXPECT_EQ(formatSliderValue("%s", 1.5), "1.5");
  EXPECT_EQ(formatSliderValue("%f %f", 1.5), "1.5");
  // In printf %n stores through a pointer argument, so handing it a double would be undefined
  // behaviour; the fallback has to be chosen before anything is formatted.
  EXPECT_EQ(formatSliderValue("%n", 1.5), "1.5");
}

TEST(SliderMath, KeysStepByTheShownDigitWithinTheRange) {
  // The step is one unit of the last decimal shown: one decimal gives 0.1, none gives 1, and text
  // after the number does not matter. Without a fixed count of decimals it is the span divided by
  // 100, here 50 / 100 = 0.5.
  EXPECT_EQ(formattedStep("%.1f", {-10, 10}), 0.1);
  EXPECT_EQ(formattedStep("%.0f", {1, 100}), 1);
  EXPECT_EQ(formattedStep("%.2f mm", {0.05, 0.5}), 0.01);
  EXPECT_EQ(formattedStep("%g", {0, 50}), 0.5) << "no fixed digits: a hundredth of the range";
  const ValueRange range{-10, 10};
  struct Case {
    int key;
    double value;
    std::optional<double> expected;
  };
  // Results land on the grid of shown digits: from 2.04 Right gives 2.1 and not 2.14, from 2.06
  // Left gives 2.0 and not 1.96. A start outside the range is pulled in, so 42 becomes 10 even on
  // Right. A key that means nothing to a slider gives no value, which differs from a value that
  // stayed the same.
  const Case cases[] = {
      {Qt::Key_Right, 3, 3.1}, {Qt::Key_Up, 3, 3.1},         {Qt::Key_Left, 3, 2.9},
      {Qt::Key_Down, 3, 2.9},  {Qt::Key_Right, 2.04, 2.1},   {Qt::Key_Left, 2.06, 2.0},
      {Qt::Key_PageUp, 3, 4},  {Qt::Key_PageDown, 3, 2},     {Qt::Key_Home, 3, -10},
      {Qt::Key_End, 3, 10},    {Qt::Key_Right, 10, 10},      {Qt::Key_PageDown, -9.5, -10},
      {Qt::Key_Right, 42, 10}, {Qt::Key_A, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto value = keyedSliderValue(c.key, c.value, range, SliderKeyStep::by(0.1));
    // Stops here on a mismatch, so that below a present value means the expected one is present
    // too and both can be dereferenced.
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.key << " from " << c.value;
    if (value) EXPECT_NEAR(*value, *c.expected, 1e-9) << c.key << " from " << c.value;
  }
}

// A step by a factor multiplies up and divides down, a page ten times, within the range.
TEST(SliderMath, KeysStepByAFactor) {
  const ValueRange range{0.1, 4};
  const SliderKeyStep step = SliderKeyStep::times(1.25);
  struct Case {
    int key;
    double value;
    double expected;
  };
  // Right from 3.5 would be 4.375 and stops at 4; Left from 0.11 would be 0.088 and stops at 0.1.
  // A page is ten factors, 1.25^10 or about 9.313, so Page Down from 1 gives about 0.107, still
  // just inside the range.
  const Case cases[] = {
      {Qt::Key_Right, 1, 1.25},
      {Qt::Key_Down, 1, 0.8},
      {Qt::Key_Right, 3.5, 4},
      {Qt::Key_Left, 0.11, 0.1},
      {Qt::Key_PageUp, 0.1, 0.1 * std::pow(1.25, 10)},
      {Qt::Key_PageDown, 1, 0.107374182},
      {Qt::Key_Home, 1, 0.1},
      {Qt::Key_End, 1, 4},
  };
  for (const Case& c : cases) {
    // The -1 lies outside the range, so a key that yields no value fails the comparison instead of
    // passing by chance.
    EXPECT_NEAR(keyedSliderValue(c.key, c.value, range, step).value_or(-1), c.expected, 1e-9)
        << c.key << " from " << c.value;
  }
}

TEST(SliderMath, PlacesTheThumbAndReadsThePointer) {
  const ValueRange range{0, 10};
  // The thumb's centre keeps 10 points from either end, which leaves 100 of the 120 for the range:
  // 0 sits at 10 and 10 sits at 110.
  EXPECT_EQ(GlimSliderGeometry::thumbCentre(0, range, 120).x(), 10);
  EXPECT_EQ(GlimSliderGeometry::thumbCentre(10, range, 120).x(), 110);
  // Outside the range the thumb sits at the nearer end.
  EXPECT_EQ(GlimSliderGeometry::thumbCentre(-5, range, 120).x(), 10);
  EXPECT_EQ(GlimSliderGeometry::thumbCentre(50, range, 120).x(), 110);
  // A range of no length would divide by zero, so its fraction is 0.
  EXPECT_EQ(GlimSliderGeometry::fraction(3, ValueRange{2, 2}), 0);
  // Taking 10 points off each end of a width of 15 would leave -5; the floor of 1 keeps the
  // division in valueAt defined.
  EXPECT_EQ(GlimSliderGeometry::usableWidth(15), 1);
  // The inverse of thumbCentre: (60 - 10) / 100 of the range is 5. Pointers past the ends clamp,
  // as a drag may leave the track.
  EXPECT_EQ(GlimSliderGeometry::valueAt(60, 120, range), 5);
  EXPECT_EQ(GlimSliderGeometry::valueAt(-30, 120, range), 0);
  EXPECT_EQ(GlimSliderGeometry::valueAt(500, 120, range), 10);
  EXPECT_EQ(GlimSliderGeometry::valueAt(80, 120, ValueRange{2, 2}), 2);
  EXPECT_EQ(GlimSliderGeometry::thumbWidth(true, true), 34);
  EXPECT_EQ(GlimSliderGeometry::thumbWidth(false, true), 28);
  EXPECT_EQ(GlimSliderGeometry::thumbWidth(false, false), 20);
}

TEST(GlimSlider, APressWithoutMovementSetsTheValue) {
  GlimSlider slider(2, ValueRange{0, 10}, QString("Zoom"), std::nullopt,
                    GlimControlWidth::fixed(120), GlimControlStyle::magenta(), false);
  QSignalSpy values(&slider, &GlimSlider::valueEdited);
  QSignalSpy editing(&slider, &GlimSlider::editingChanged);
  slider.show();
  GlimSliderTrack* track = slider.track();
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->width(), 120);
  // The last pixel column of the track lies beyond the thumb's furthest centre at 110, so the
  // press clamps to 10. The value changes on the press; the release at the same point only closes
  // the edit and adds no second value.
  QTest::mousePress(track, Qt::LeftButton, {}, QPoint(119, 12));
  EXPECT_EQ(slider.value(), 10);
  EXPECT_TRUE(track->isDragging());
  QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(119, 12));
  EXPECT_FALSE(track->isDragging());
  ASSERT_EQ(editing.count(), 2);
  EXPECT_EQ(editing.at(0).at(0).toBool(), true);
  EXPECT_EQ(editing.at(1).at(0).toBool(), false);
  EXPECT_EQ(values.count(), 1);

  // A value from the model is kept as it is, even outside the range.
  slider.setValue(42);
  EXPECT_EQ(slider.value(), 42);
  EXPECT_EQ(values.count(), 1);
}

TEST(GlimSlider, NativeControlSitsInTheSameRow) {
  GlimSlider slider(0.5, ValueRange{0, 1}, std::nullopt, QString("50%"),
                    GlimControlWidth::fixed(100), GlimControlStyle::green(), true);
  // Only one of the two controls exists in a slider: here track() is null, so code that handles
  // both kinds has to test the pointer before using it.
  EXPECT_EQ(slider.track(), nullptr);
  ASSERT_NE(slider.nativeSlider(), nullptr);
  EXPECT_EQ(slider.nativeSlider()->height(), 24);
  EXPECT_DOUBLE_EQ(slider.value(), 0.5);
}

// The slider is declared before the spies because their initialisers take its address; they are
// also destroyed before it.
struct InspectorSliderTest : ::testing::Test {
  InspectorSlider slider{1.0, ValueRange{0, 5}, "mm", "%.1f", Color::cmyMagenta()};
  QSignalSpy values{&slider, &InspectorSlider::valueEdited};
  QSignalSpy editing{&slider, &InspectorSlider::editingChanged};

  void SetUp() override {
    slider.show();
    QApplication::setActiveWindow(&slider);
  }

  // Opens the field by clicking the value box, then selects its text so that the keys replace the
  // old number. The caller still has to commit with Return or by another route. A failed assertion
  // leaves only this helper, not the test that called it.
  void type(const QString& text) {
    QTest::mouseClick(slider.valueBox(), Qt::LeftButton);
    ASSERT_TRUE(slider.isEditing());
    slider.field()->selectAll();
    QTest::keyClicks(slider.field(), text);
  }
};

TEST_F(InspectorSliderTest, ClampsATypedValueOnReturn) {
  type("9");
  QTest::keyClick(slider.field(), Qt::Key_Return);
  EXPECT_FALSE(slider.isEditing());
  EXPECT_EQ(slider.value(), 5);
  EXPECT_EQ(slider.valueBox()->text(), "5.0");
  EXPECT_EQ(values.count(), 1);
  // One edit, told as a drag is: its start, the value, its end.
  ASSERT_EQ(editing.count(), 2);
  EXPECT_EQ(editing.at(0).at(0).toBool(), true);
  EXPECT_EQ(editing.at(1).at(0).toBool(), false);
  EXPECT_TRUE(slider.slider()->hasFocus()) << "the focus stays in the row";

  // The same value typed again is no edit.
  type("5");
  // Opening the field is not reported by itself: the count of editing signals stays at 2 through
  // the click and the Return, since the committed value equals the current one.
  QTest::keyClick(slider.field(), Qt::Key_Return);
  EXPECT_EQ(values.count(), 1);
  EXPECT_EQ(editing.count(), 2);
}

TEST_F(InspectorSliderTest, UnreadableTextKeepsTheValue) {
  // A decimal comma is refused, not read as 1 or 15. The box then goes back to the old value's
  // text and no value is reported.
  type("1,5");
  QTest::keyClick(slider.field(), Qt::Key_Return);
  EXPECT_EQ(slider.value(), 1.0);
  EXPECT_EQ(slider.editText(), "1.0");
  EXPECT_EQ(values.count(), 0);
}

TEST_F(InspectorSliderTest, SubmittingUntouchedRoundsToTheFormat) {
  slider.setValue(1.26);
  // The field opens with the rounded text "1.3", and Return commits that text, so the hidden
  // digits of 1.26 are lost although nothing was typed.
  QTest::mouseClick(slider.valueBox(), Qt::LeftButton);
  QTest::keyClick(slider.field(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(slider.value(), 1.3);
}

TEST_F(InspectorSliderTest, TypedTextSurvivesOutsideChangesUntilFocusLeaves) {
  type("3");
  // The new value must not overwrite what the user is typing; the field keeps "3", and committing
  // it later wins over the 2.
  slider.setValue(2);
  EXPECT_EQ(slider.editText(), "3");
  // A drag of the slider reads the field, an edit of its own, before it reports the drag.
  emit slider.slider()->sliderPressed();
  EXPECT_FALSE(slider.isEditing());
  EXPECT_EQ(slider.value(), 3);
  // The typed edit is opened and closed first, then the drag opens its own. The drag has not been
  // released, so its closing signal is still to come.
  ASSERT_EQ(editing.count(), 3);
  EXPECT_EQ(editing.at(0).at(0).toBool(), true);
  EXPECT_EQ(editing.at(1).at(0).toBool(), false);
  EXPECT_EQ(editing.at(2).at(0).toBool(), true);
}

// The arrows step a focused slider by the digit its box shows, Page Up and Down by ten, Home
// and End to the ends; keys in a row are one edit until the user does anything else.
TEST_F(InspectorSliderTest, KeysMoveAFocusedSliderAsOneEditUntilSomethingElseComes) {
  NativeSlider* native = slider.slider();
  native->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(native->hasFocus());
  QTest::keyClick(native, Qt::Key_Right);
  QTest::keyClick(native, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(slider.value(), 1.2);
  EXPECT_EQ(slider.valueBox()->text(), "1.2");
  QTest::keyClick(native, Qt::Key_PageUp);
  EXPECT_DOUBLE_EQ(slider.value(), 2.2);
  QTest::keyClick(native, Qt::Key_End);
  EXPECT_EQ(slider.value(), 5);
  QTest::keyClick(native, Qt::Key_Right);
  // The four values are 1.1, 1.2, 2.2 and 5; Right at the upper end changes nothing and so reports
  // nothing, yet the edit stays open.
  EXPECT_EQ(values.count(), 4) << "nothing past the end";
  ASSERT_EQ(editing.count(), 1);
  EXPECT_EQ(editing.at(0).at(0).toBool(), true);
  native->clearFocus();
  ASSERT_EQ(editing.count(), 2);

  struct Ending {
    const char* what;
    std::function<void()> end;
  };
  // Each ending is run after a fresh pair of key steps and must close that edit exactly once.
  const std::vector<Ending> endings{
      {"a shortcut's key", [&] { QTest::keyClick(native, Qt::Key_Z, Qt::ControlModifier); }},
      {"a press anywhere", [&] { QTest::mouseClick(slider.valueBox(), Qt::LeftButton); }},
      {"the focus leaving", [&] { native->clearFocus(); }},
      {"another key", [&] { QTest::keyClick(native, Qt::Key_Escape); }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    native->setFocus(Qt::TabFocusReason);
    editing.clear();
    // Home goes to 0 and Right to 0.1, so each round starts with a real change, whatever value the
    // round before left behind.
    QTest::keyClick(native, Qt::Key_Home);
    QTest::keyClick(native, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(slider.value(), 0.1);
    ending.end();
    ASSERT_EQ(editing.count(), 2);
    EXPECT_EQ(editing.at(1).at(0).toBool(), false);
    // The press on the value box has opened the text field; it must be closed before the next
    // round gives the focus back to the slider.
    slider.commitEdit();
  }
}

// A slider in an active window, after a field that has the focus first.
struct SliderInAWindow : ::testing::Test {
  // The window owns the child widgets, so the raw pointers need no delete. The line edit is
  // created first, which puts it before the slider in the Tab order.
  QWidget window;
  QLineEdit* other = new QLineEdit(&window);
  InspectorSlider* slider =
      new InspectorSlider(0, ValueRange{0, 50}, "mm", "%.1f", Color::cmyMagenta(), &window);
  NativeSlider* native = slider->findChild<NativeSlider*>();

  void SetUp() override {
    ASSERT_TRUE(native);
    slider->move(0, 40);
    window.resize(240, 80);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

// Turns the wheel one notch down over `widget` and hands the turn on as the application does
// for a real wheel: to each parent in turn, until one takes it.
void turnWheelDownOver(QWidget* widget) {
  const QPointF at(5, 5);
  const QPointF global = widget->mapToGlobal(at);
  for (QWidget* receiver = widget; receiver != nullptr; receiver = receiver->parentWidget()) {
    // A wheel event carries its position in the receiver's own coordinates, so each parent gets a
    // new event with the point mapped for it. An angle of 120 is one notch, and negative means
    // down.
    QWheelEvent wheel(receiver->mapFromGlobal(global), global, QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(receiver, &wheel);
    if (wheel.isAccepted() || receiver->isWindow()) return;
  }
}

// The wheel over a slider scrolls the pane and leaves the slider's value, whether the pointer
// only passes over it, the user gave it the focus, or it kept the focus after a typed value.
TEST(SliderInAPane, TheWheelScrollsThePaneAndNeverMovesTheSlider) {
  enum class Focus { elsewhere, onTheSlider, afterATypedValue };
  for (const Focus focus : {Focus::elsewhere, Focus::onTheSlider, Focus::afterATypedValue}) {
    SCOPED_TRACE(static_cast<int>(focus));
    QScrollArea pane;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* other = new QLineEdit;
    auto* slider = new InspectorSlider(2, ValueRange{-0.5, 10}, "mm", "%.1f", Color::cmyMagenta());
    column->addWidget(other);
    column->addWidget(slider);
    // Makes the content much taller than the pane's 120, otherwise there would be nothing to
    // scroll.
    column->addSpacing(600);
    pane.setWidget(content);
    pane.setWidgetResizable(true);
    pane.resize(240, 120);
    pane.show();
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    switch (focus) {
      case Focus::elsewhere:
        other->setFocus();
        break;
      case Focus::onTheSlider:
        slider->slider()->setFocus(Qt::TabFocusReason);
        break;
      case Focus::afterATypedValue:
        slider->beginEdit();
        slider->field()->setText("3");
        QTest::keyClick(slider->field(), Qt::Key_Return);
        ASSERT_EQ(slider->value(), 3);
        ASSERT_TRUE(slider->slider()->hasFocus());
        break;
    }
    const double before = slider->value();
    // The spies start after the setup, so the edit that typed 3 is not counted against the wheel.
    QSignalSpy edited(slider, &InspectorSlider::valueEdited);
    QSignalSpy editing(slider, &InspectorSlider::editingChanged);

    for (int notch = 0; notch < 3; ++notch) turnWheelDownOver(slider->slider());

    EXPECT_EQ(slider->value(), before);
    // The inner control is checked too, as it could move on its own while the row still held the
    // old value.
    EXPECT_EQ(slider->slider()->doubleValue(), before);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(editing.count(), 0);
    EXPECT_GT(pane.verticalScrollBar()->value(), 0) << "the pane scrolls";
    EXPECT_FALSE(slider->slider()->hasFocus() && focus == Focus::elsewhere)
        << "the wheel gives the slider no focus";
  }
}

// A slider reached by Tab is ringed in the look's highlight, as every other control is, and
// not in its own tint, which its filled track already shows.
TEST_F(SliderInAWindow, TabRingsTheSliderInTheLooksHighlightNotItsTint) {
  const QColor ring = window.palette().color(QPalette::Active, QPalette::Highlight);
  const auto ringPixels = [this, &ring] {
    const QImage picture = native->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QColor pixel = picture.pixelColor(x, y);
        // Sums the differences of the three channels and accepts less than 40, which lets in ring
        // pixels slightly blended by antialiasing.
        if (std::abs(pixel.red() - ring.red()) + std::abs(pixel.green() - ring.green()) +
                std::abs(pixel.blue() - ring.blue()) <
            40) {
          ++count;
        }
      }
    }
    return count;
  };
  other->setFocus();
  // A count without the focus is taken first, so pixels that happen to match the highlight anyway
  // are subtracted.
  const int without = ringPixels();
  QTest::keyClick(other, Qt::Key_Tab);
  ASSERT_TRUE(native->hasFocus());
  EXPECT_GT(ringPixels() - without, native->width()) << "a ring round the whole slider";
}

TEST(InspectorSlider, WithoutAUnitShowsNoUnitText) {
  InspectorSlider slider(1, ValueRange{0, 2}, "", "%.2f", Color::cmyMagenta());
  EXPECT_EQ(slider.unitLabel(), nullptr);
  EXPECT_EQ(slider.valueBox()->text(), "1.00");
}

}  // namespace
}  // namespace glimra

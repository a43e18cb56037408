/*
 * Checks how typed text becomes a stored number and how the field then shows it. The table test
 * drives the parsing function alone, while the fixture tests drive a whole field by filling its
 * line edit and committing. Refused text leaves the stored value as it was, readable text is
 * clamped to the limits, and the edit is rewritten from the stored value afterwards.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ui/settings/number_field_text.h"
#include "ui/settings/settings_controls.h"

namespace glimra {
namespace {

struct TypedCase {
  const char* typed;
  std::optional<double> stored;
};

TEST(CommittedNumber, ReadsWholeCLocaleNumbersAndClampsToTheLimits) {
  // Null means refused, which is not the same as clamped: 15 is read and becomes 10, but 1e400
  // overflows a double and gives no value instead of the upper limit.
  const std::vector<TypedCase> cases{
      {"-12", -10.0},
      {"15", 10.0},
      {"2", 2.0},
      {"0.126", 0.126},
      {"+3.5", 3.5},
      {"1e1", 10.0},
      {"abc", std::nullopt},
      {"1,5", std::nullopt},
      {" 2", std::nullopt},
      {"2 mm", std::nullopt},
      {"2 ", std::nullopt},
      {"", std::nullopt},
      {"1,000", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {".5", 0.5},
      {"5.", 5.0},
      {"2E-1", 0.2},
      {"0x10", std::nullopt},
      {"0x1p3", std::nullopt},
      {"0X1A", std::nullopt},
      {".", std::nullopt},
      {"1e", std::nullopt},
      {"e5", std::nullopt},
      {"1e400", std::nullopt},
      {"--1", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const TypedCase& c : cases) {
    EXPECT_EQ(committedNumber(QString::fromUtf8(c.typed), -10.0, 10.0), c.stored) << c.typed;
  }
  // With no limits the same text keeps its value, where the table's bounds turned -12 into -10.
  EXPECT_EQ(committedNumber(QStringLiteral("-12"), std::nullopt, std::nullopt), -12.0);
}

struct NumFieldTest : ::testing::Test {
  NumField field{QStringLiteral("mm"), 88, 2, -10.0, 10.0};
  // Declared after the field, because members are built in order and the spy connects to the
  // field's signal.
  QSignalSpy committed{&field, &NumField::valueCommitted};

  void submit(const QString& text) {
    field.edit()->setText(text);
    field.commit();
  }
};

TEST_F(NumFieldTest, ShowsTheStoredValueAfterEverySubmit) {
  field.setValue(1.5);
  EXPECT_EQ(field.edit()->text(), "1.50");

  submit(QStringLiteral("-12"));
  EXPECT_EQ(field.value(), -10);
  EXPECT_EQ(field.edit()->text(), "-10.00");

  for (const QString& refused : {QStringLiteral("abc"), QStringLiteral("1,5"), QStringLiteral(" 2"),
                                 QStringLiteral("2 mm")}) {
    submit(refused);
    EXPECT_EQ(field.value(), -10) << refused.toStdString();
    EXPECT_EQ(field.edit()->text(), "-10.00") << refused.toStdString();
  }
  // Five submits leave one signal: the refused texts and the earlier setValue(1.5) announce
  // nothing.
  ASSERT_EQ(committed.count(), 1);
  EXPECT_EQ(committed.at(0).at(0).toDouble(), -10);
}

TEST_F(NumFieldTest, RoundsOnlyTheTextNotTheStoredValue) {
  NumField open{QStringLiteral("mm"), 88, 2, std::nullopt, std::nullopt};
  open.edit()->setText(QStringLiteral("0.126"));
  open.commit();
  EXPECT_EQ(open.value(), 0.126);
  EXPECT_EQ(open.edit()->text(), "0.13");
}

TEST_F(NumFieldTest, LeavesTheTypedTextAloneWhileFocusedAndCommitsItOnReturn) {
  field.show();
  QApplication::setActiveWindow(&field);
  field.edit()->setFocus();
  QApplication::processEvents();
  // The edit keeps its text during setValue because it has the focus, so without focus the checks
  // below would not hold.
  if (!field.edit()->hasFocus()) GTEST_SKIP() << "this platform gives no keyboard focus";

  field.edit()->setText(QStringLiteral("7"));
  field.setValue(2);  // a reset elsewhere while the user types
  EXPECT_EQ(field.edit()->text(), "7");
  QTest::keyClick(field.edit(), Qt::Key_Return);
  EXPECT_EQ(field.value(), 7);
  EXPECT_EQ(field.edit()->text(), "7.00");
}

}  // namespace
}  // namespace glimra

/*
 * Checks that numbers are read and written the same way whatever the process locale says. Parsing
 * takes a whole token or gives nothing, and formatting uses a point and a fixed count of decimals.
 * The last case switches LC_NUMERIC to a comma locale, confirms with snprintf that the switch took
 * hold, and then repeats the basic checks.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>

namespace glimra {
namespace {

TEST(NumberText, ParsesOnlyWholeTokens) {
  // 1e400 overflows a double and gives nothing rather than infinity, while a token of 100 digits
  // still parses.
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"1.5", 1.5},
      {"-0.25", -0.25},
      {"+3", 3.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"2.5E-2", 0.025},
      {"0x10", std::nullopt},
      {"0x1p3", std::nullopt},
      {"10px", std::nullopt},
      {"1,5", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1.5 ", std::nullopt},
      {" 1.5", std::nullopt},
      {"\t2", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"1e400", std::nullopt},
      {std::string(100, '1'), 1.1111111111111111e99},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseNumber(text), expected) << text;
}

TEST(NumberText, FormatsFixedDecimals) {
  EXPECT_EQ(formatFixed(1.0, 2), "1.00");
  EXPECT_EQ(formatFixed(-0.5, 3), "-0.500");
  EXPECT_EQ(formatFixed(2.675, 0), "3");
  EXPECT_EQ(formatFixed(1234567.891, 1), "1234567.9");
}

// Sets a German locale: an installed one, else one compiled into a private folder.
bool useCommaDecimalLocale(const QTemporaryDir& scratch) {
  // True means the locale is now in force for the whole process, and the caller has to put it
  // back.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return true;
  const int built = QProcess::execute(
      "localedef", {"-i", "de_DE", "-f", "UTF-8", scratch.path() + "/de_DE.utf8"});
  if (built != 0) return false;
  // glibc looks for locales in LOCPATH, so it must be set before setlocale is tried again.
  qputenv("LOCPATH", scratch.path().toUtf8());
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(NumberText, IgnoresTheProcessLocale) {
  const QTemporaryDir scratch;
  if (!useCommaDecimalLocale(scratch)) GTEST_SKIP() << "no comma-decimal locale on this machine";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the trap the helpers avoid
  EXPECT_EQ(formatFixed(1.5, 1), "1.5");
  EXPECT_EQ(parseNumber("1.5"), 1.5);
  EXPECT_EQ(parseNumber("1,5"), std::nullopt);
  // Restored because later tests in the same process would otherwise format with a comma.
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace glimra

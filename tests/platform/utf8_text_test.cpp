/*
 * Checks that bytes become text only when the whole input is valid UTF-8, and that otherwise
 * nothing comes back, not even the valid part.
 */
#include "platform/utf8_text.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

TEST(StrictUtf8Text, TakesWholeCharactersAndRefusesCutOrInvalidOnes) {
  struct Case {
    const char* hex;
    // Nothing here means refused; empty input is accepted and gives an empty text, which is a
    // different result.
    std::optional<QString> text;
  };
  const Case cases[] = {
      {"", QString()},
      {"7B7D", QStringLiteral("{}")},
      {"C3A9", QStringLiteral("\u00E9")},
      {"E282AC", QStringLiteral("\u20AC")},
      {"F09F9880", QString::fromUcs4(U"\U0001F600")},
      // cut short inside a character
      {"C3", std::nullopt},
      {"E282", std::nullopt},
      {"F09F98", std::nullopt},
      {"3D4FCC", std::nullopt},
      {"7B2278223A22E6", std::nullopt},
      // bytes no UTF-8 text holds
      {"FF", std::nullopt},
      {"80", std::nullopt},
      {"C080", std::nullopt},
      {"EDA080", std::nullopt},
      {"41FE42", std::nullopt},
  };
  for (const Case& c : cases) {
    // The hex is printed on failure because the raw bytes may not be printable.
    EXPECT_EQ(strictUtf8Text(QByteArray::fromHex(c.hex)), c.text) << c.hex;
  }
}

}  // namespace
}  // namespace glimra

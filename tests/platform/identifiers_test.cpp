/*
 * Checks the text forms of identifiers, bytes and digests against fixed vectors and against Qt as
 * an independent reference. The UUID and base64 cases pair text that must be read with near misses
 * that must be refused, a refusal coming back as an empty result rather than an exception. The
 * longer encoder and hash cases build their input arithmetically, so a failure repeats exactly.
 */
#include <gtest/gtest.h>
#include <QCryptographicHash>

#include <set>

#include "platform/base64.h"
#include "platform/sha256.h"
#include "platform/uuid.h"

namespace glimra {
namespace {

TEST(Uuid, RandomIsVersion4AndUpperCase) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string text = Uuid::random().text();
    ASSERT_EQ(text.size(), 36u);
    // Index 14 opens the third group and holds the version digit; index 19 opens the fourth, whose
    // top two bits are the variant 10, leaving 8, 9, A or B.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, ParsesOnlyTheHyphenatedForm) {
  const auto id = Uuid::parse("65165165-1000-4000-8000-000000000651");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->text(), "65165165-1000-4000-8000-000000000651");
  EXPECT_EQ(Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e")->text(),
            "0F8FAD5B-D9CB-469F-A165-70867728950E");
  for (const char* bad :
       {"", "0f8fad5bd9cb469fa16570867728950e", "{0f8fad5b-d9cb-469f-a165-70867728950e}",
        "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b-d9cb-469f-a165-70867728950g",
        "0f8fad5b-d9cb-469f-a1650-7867728950e", "0f8fad5b d9cb 469f a165 70867728950e"}) {
    EXPECT_FALSE(Uuid::parse(bad)) << bad;
  }
}

TEST(Base64, RoundTripsAndRefusesSloppyText) {
  // The length is passed because the first byte is zero, which would otherwise end the string at
  // once.
  const QByteArray bytes("\x00\xff\x10 hello", 9);
  const std::string text = base64Encode(bytes);
  EXPECT_EQ(text, "AP8QIGhlbGxv");
  EXPECT_EQ(base64Decode(text), bytes);
  EXPECT_EQ(base64Decode(""), QByteArray());
  EXPECT_EQ(base64Decode("YQ=="), QByteArray("a"));
  for (const char* bad : {"YQ", "YQ=", "Y===", "YQ==YQ==", "Y Q==", "YQ-_", "@@@@"}) {
    EXPECT_FALSE(base64Decode(bad)) << bad;
  }
}

// Files written before must come out byte for byte the same, so the text is held to Qt's
// encoder over every padding case and every byte value.
TEST(Base64, EncodesAsQtDoes) {
  QByteArray bytes;
  // As 97 is odd, 256 successive values of i give 256 different bytes, and the lengths 0 to 299
  // pass through each remainder modulo 3.
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(base64Encode(bytes), bytes.toBase64().toStdString()) << bytes.size();
    bytes.append(static_cast<char>(i * 97 + 13));
  }
}

TEST(Sha256, IsLowerCaseHex) {
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Bytes added in pieces of any size give the digest of the whole, as Qt's own hash gives it,
// across block boundaries and for a file-sized input.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  QByteArray bytes;
  for (int i = 0; i < 3 * 1024 * 1024 + 77; ++i) bytes.append(static_cast<char>(i * 131 + 7));
  // Padding needs at least 9 bytes, so 55 is the longest input that still fits one 64-byte block.
  for (const qsizetype size :
       {qsizetype{0}, qsizetype{55}, qsizetype{64}, qsizetype{65}, qsizetype{1000}, bytes.size()}) {
    const QByteArray whole = bytes.left(size);
    Sha256 hash;
    // Pieces grow as 1, 4, 13, 40 and so on, the last cut to what remains: 55 bytes arrive as 1,
    // 4, 13 and 37.
    for (qsizetype at = 0, piece = 1; at < whole.size(); at += piece, piece = piece * 3 + 1)
      hash.add(QByteArrayView(whole).sliced(at, std::min(piece, whole.size() - at)));
    const std::string expected =
        QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex().toStdString();
    EXPECT_EQ(hash.hex(), expected) << size;
    EXPECT_EQ(sha256Hex(whole), expected) << size;
  }
}

}  // namespace
}  // namespace glimra

#include "geometry/long_text_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace glimra {
namespace {

TEST(LongTextHash, EveryByteAndTheLengthCount) {
  // Lengths round the block and word sizes; each text against the same text with one byte
  // changed, and against itself one byte longer or shorter.
  for (std::size_t length = 0; length <= 100; ++length) {
    SCOPED_TRACE(length);
    std::string text(length, '0');
    for (std::size_t i = 0; i < length; ++i) text[i] = "0123456789abcdef"[(i * 7) % 16];
    const std::size_t hash = longTextHash(text);
    EXPECT_EQ(longTextHash(std::string(text)), hash);
    for (std::size_t i = 0; i < length; ++i) {
      std::string changed = text;
      changed[i] ^= 1;
      EXPECT_NE(longTextHash(changed), hash) << "byte " << i;
    }
    EXPECT_NE(longTextHash(text + '\0'), hash);
    if (length > 0) EXPECT_NE(longTextHash(text.substr(0, length - 1)), hash);
  }
}

}  // namespace
}  // namespace glimra

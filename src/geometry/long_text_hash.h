#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace glimra {

// A hash for texts of tens of kilobytes, such as the signature of a traced layer that keys
// every resolution of its cuts: four independent lanes of 64-bit multiplies over 32-byte
// blocks, several times quicker than the standard library's byte-by-byte mixing. Tables
// still compare the texts, so the hash only spreads them.
inline std::size_t longTextHash(std::string_view text) {
  constexpr std::uint64_t kFactors[4] = {0x9e3779b97f4a7c15ULL, 0xbf58476d1ce4e5b9ULL,
                                         0x94d049bb133111ebULL, 0xd6e8feb86659fd93ULL};
  // The product's two halves folded together: every input bit reaches many output bits.
  const auto mix = [](std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  };
  const auto word = [](const char* at) {
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
  };
  std::uint64_t lanes[4] = {kFactors[0] ^ text.size(), kFactors[1], kFactors[2], kFactors[3]};
  const char* at = text.data();
  std::size_t left = text.size();
  for (; left >= 32; at += 32, left -= 32) {
    for (int lane = 0; lane < 4; ++lane) {
      lanes[lane] = mix(lanes[lane] ^ word(at + 8 * lane), kFactors[lane]);
    }
  }
  for (int lane = 0; left >= 8; at += 8, left -= 8, ++lane) {
    lanes[lane] = mix(lanes[lane] ^ word(at), kFactors[lane]);
  }
  std::uint64_t last = 0;
  std::memcpy(&last, at, left);
  lanes[3] = mix(lanes[3] ^ last ^ (std::uint64_t{left} << 56), kFactors[3]);
  return mix(mix(lanes[0], lanes[1] ^ kFactors[2]) ^ mix(lanes[2], lanes[3] ^ kFactors[3]),
             kFactors[0]);
}

}  // namespace glimra

/*
 * Turns base64 text into bytes one character at a time, gathering six bits from each and appending
 * three bytes once four are in. The first failure stays in status_ and is returned from then on.
 * The caller has to ask finish() after the last character, since add() reports ok in the middle of
 * a group too.
 */
#include "thumbnailer/base64_stream_decoder.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace glimra {
namespace {

// The programs stand apart from the application's libraries, so they keep their own table.
constexpr std::array<std::int8_t, 256> decodeTable() {
  std::array<std::int8_t, 256> table{};
  // Filled with -1 because 0 is a real value, that of 'A'.
  table.fill(-1);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr auto kValue = decodeTable();

}  // namespace

Base64StreamDecoder::Base64StreamDecoder(std::size_t maxBytes) : maxBytes_(maxBytes) {}

Base64StreamDecoder::Status Base64StreamDecoder::add(unsigned char character) {
  if (status_ != Status::ok) return status_;
  if (character == '=') {
    // Padding fills the last one or two places of the final group only.
    if (pending_ < 2) return status_ = Status::invalid;
    ++padding_;
    bits_ <<= 6;
    if (++pending_ < 4) return status_;
    // One "=" leaves two bytes and two leave one: "TWE=" gives 3 - 1 = 2, "TQ==" gives 3 - 2 = 1.
    const int carried = 3 - padding_;
    if (static_cast<std::size_t>(bytes_.size()) + carried > maxBytes_)
      return status_ = Status::tooLarge;
    bytes_.append(static_cast<char>(bits_ >> 16));
    if (carried == 2) bytes_.append(static_cast<char>(bits_ >> 8));
    pending_ = 0;
    return status_;
  }
  const int value = kValue[character];
  if (value < 0 || padding_ > 0) return status_ = Status::invalid;
  bits_ = bits_ << 6 | static_cast<unsigned>(value);
  if (++pending_ < 4) return status_;
  // Checked before appending, so bytes_ never grows past maxBytes_.
  if (static_cast<std::size_t>(bytes_.size()) + 3 > maxBytes_) return status_ = Status::tooLarge;
  bytes_.append(static_cast<char>(bits_ >> 16));
  bytes_.append(static_cast<char>(bits_ >> 8));
  bytes_.append(static_cast<char>(bits_));
  pending_ = 0;
  bits_ = 0;
  return status_;
}

Base64StreamDecoder::Status Base64StreamDecoder::finish() const {
  if (status_ != Status::ok) return status_;
  return pending_ == 0 ? Status::ok : Status::invalid;
}

}  // namespace glimra

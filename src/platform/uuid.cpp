/*
 * Makes, reads, writes and hashes 128-bit identifiers; parse() and text() share one layout,
 * sixteen bytes in order with dashes after the fourth, sixth, eighth and tenth.
 */
#include "platform/uuid.h"

#include <QRandomGenerator>

namespace glimra {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Lower-case digits parse too, though text() writes them back in upper case.
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool isDashPosition(std::size_t i) {
  return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

Uuid Uuid::random() {
  Uuid id;
  QRandomGenerator::system()->generate(id.bytes_.begin(), id.bytes_.end());
  // The upper four bits become 4, so 0xFF turns into 0x4F and a random id is never nil.
  id.bytes_[6] = static_cast<std::uint8_t>((id.bytes_[6] & 0x0F) | 0x40);  // version 4
  id.bytes_[8] = static_cast<std::uint8_t>((id.bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Uuid id;
  std::size_t byte = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (isDashPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    // With 36 characters and fixed dashes the last pair starts at 34, so text[i + 1] stays in
    // range and exactly sixteen bytes get filled.
    const int high = hexValue(text[i]);
    const int low = hexValue(text[i + 1]);
    if (high < 0 || low < 0 || isDashPosition(i + 1)) return std::nullopt;
    id.bytes_[byte++] = static_cast<std::uint8_t>(high << 4 | low);
    i += 2;
  }
  return id;
}

std::string Uuid::text() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(digits[bytes_[i] >> 4]);
    out.push_back(digits[bytes_[i] & 0x0F]);
  }
  return out;
}

bool Uuid::isNil() const {
  return *this == Uuid{};
}

}  // namespace glimra

std::size_t std::hash<glimra::Uuid>::operator()(const glimra::Uuid& id) const noexcept {
  // The bytes are random, so folding them is as good as any mix.
  std::size_t h = 0;
  // Order counts: after zeros, the bytes 1, 2 fold to 133 but 2, 1 to 263; overflow simply wraps.
  for (auto b : id.bytes()) h = h * 131 + b;
  return h;
}

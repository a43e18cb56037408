#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace glimra {

// A 128-bit identifier. New ones are random (version 4); the text form is upper-case
// 8-4-4-4-12 hexadecimal, the only form that parses.
class Uuid {
 public:
  Uuid() = default;  // the nil UUID
  static Uuid random();
  static std::optional<Uuid> parse(std::string_view text);

  std::string text() const;
  bool isNil() const;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace glimra

template <>
struct std::hash<glimra::Uuid> {
  std::size_t operator()(const glimra::Uuid& id) const noexcept;
};

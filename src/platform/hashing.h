#pragma once

#include <cstddef>
#include <functional>

namespace glimra {

// Combines the hashes of several fields, for std::hash of value types. Doubles hash by
// value, so 0.0 and -0.0 (which compare equal) hash alike.
template <class T>
std::size_t hashOf(const T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::hash<T>{}(value == 0 ? T(0) : value);
  } else {
    return std::hash<T>{}(value);
  }
}

template <class... Fields>
std::size_t hashValues(const Fields&... fields) {
  std::size_t seed = 0;
  ((seed ^= hashOf(fields) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)), ...);
  return seed;
}

}  // namespace glimra

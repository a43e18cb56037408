#pragma once

#include <array>

#include "platform/json.h"

namespace glimra {

// The media a sheet is printed on. Listed in this order wherever all are offered.
enum class MediaType { printAndCut, printOnly, custom };

}  // namespace glimra

template <>
struct glimra::json::EnumTexts<glimra::MediaType> {
  static constexpr std::array<EnumText<MediaType>, 3> all{{
      {"printAndCut", MediaType::printAndCut},
      {"printOnly", MediaType::printOnly},
      {"custom", MediaType::custom},
  }};
};

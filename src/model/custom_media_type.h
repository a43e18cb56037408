#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"
#include "platform/uuid.h"

namespace glimra {

class UserDefaults;

inline constexpr std::string_view kCustomMediaTypesKey = "customMediaTypes";

// A named sheet size of the user's, with its cut ability and knife pressures. The list
// lives as JSON text in the user default "customMediaTypes".
struct CustomMediaType {
  Uuid id = Uuid::random();
  std::string name;
  double widthInches = 0;
  double heightInches = 0;
  bool supportsCut = false;
  double defaultKissPressure = 0;
  double defaultPerfPressure = 0;

  // The entry every user starts with; registered as the default of "customMediaTypes".
  static const std::vector<CustomMediaType>& builtInPresets();

  // Compact JSON text of the list; "[]" if it cannot be encoded.
  static std::string encodeList(const std::vector<CustomMediaType>& list);
  // The entries of the stored text that decode. Text that is not a JSON array gives an
  // empty list; a malformed entry is dropped alone, so one bad entry never costs the user
  // every other one when the list is written back.
  static std::vector<CustomMediaType> decodeList(std::string_view text);

  // The list the user keeps in "customMediaTypes", or the built-in presets while nothing is
  // stored.
  static std::vector<CustomMediaType> stored(const UserDefaults& defaults);

  static CustomMediaType fromJson(const json::Value& value);
  json::Ordered toJson() const;

  friend bool operator==(const CustomMediaType&, const CustomMediaType&) = default;
};

}  // namespace glimra

template <>
struct std::hash<glimra::CustomMediaType> {
  std::size_t operator()(const glimra::CustomMediaType& m) const noexcept;
};

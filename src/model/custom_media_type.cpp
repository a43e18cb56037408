/*
 * Carries the user's sheet sizes between JSON text and values in memory. stored() chooses between
 * the presets and the stored text, which decodeList() turns into values through fromJson(), one
 * entry at a time. toJson() writes the same seven keys that fromJson() requires, so a key changed
 * in one must change in the other.
 */
#include "model/custom_media_type.h"

#include "platform/hashing.h"
#include "platform/user_defaults.h"

namespace glimra {

const std::vector<CustomMediaType>& CustomMediaType::builtInPresets() {
  // The id is fixed, unlike the random one a new entry gets, so the preset is the same entry in
  // every run.
  static const std::vector<CustomMediaType> presets{{
      *Uuid::parse("65165165-1000-4000-8000-000000000651"),
      "Vinyl 4 x 7",
      4.0,
      7.0,
      true,
      34,
      44,
  }};
  return presets;
}

std::string CustomMediaType::encodeList(const std::vector<CustomMediaType>& list) {
  try {
    return json::writeCompact(json::encode(list));
  } catch (const std::exception&) {
    return "[]";
  }
}

std::vector<CustomMediaType> CustomMediaType::decodeList(std::string_view text) {
  json::Value array;
  try {
    array = json::parse(text);
  } catch (const json::DecodeError&) {
    return {};
  }
  if (!array.is_array()) return {};
  std::vector<CustomMediaType> result;
  for (const auto& entry : array) {
    try {
      // fromJson() throws before anything is appended, so the entries kept are whole and in their
      // stored order.
      result.push_back(fromJson(entry));
    } catch (const json::DecodeError&) {
      // Dropped alone; see the header.
    }
  }
  return result;
}

CustomMediaType CustomMediaType::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  // Filled by position: the order must follow the struct's fields, and two swapped doubles would
  // still compile.
  return {object.required<Uuid>("id"),
          object.required<std::string>("name"),
          object.required<double>("widthInches"),
          object.required<double>("heightInches"),
          object.required<bool>("supportsCut"),
          object.required<double>("defaultKissPressure"),
          object.required<double>("defaultPerfPressure")};
}

json::Ordered CustomMediaType::toJson() const {
  return {{"id", id.text()},
          {"name", name},
          {"widthInches", widthInches},
          {"heightInches", heightInches},
          {"supportsCut", supportsCut},
          {"defaultKissPressure", defaultKissPressure},
          {"defaultPerfPressure", defaultPerfPressure}};
}

std::vector<CustomMediaType> CustomMediaType::stored(const UserDefaults& defaults) {
  const auto text = defaults.text(kCustomMediaTypesKey);
  // Only absent text brings the presets; a stored "[]" stays an empty list.
  if (!text) return builtInPresets();
  return decodeList(*text);
}

}  // namespace glimra

std::size_t std::hash<glimra::CustomMediaType>::operator()(
    const glimra::CustomMediaType& m) const noexcept {
  return glimra::hashValues(m.id, m.name, m.widthInches, m.heightInches, m.supportsCut,
                            m.defaultKissPressure, m.defaultPerfPressure);
}

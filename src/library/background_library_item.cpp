/*
 * Converts a background entry to and from a JSON object, with the same four keys in both
 * directions, and hashes it by those same four fields.
 */
#include "library/background_library_item.h"

#include "platform/hashing.h"

namespace glimra {

BackgroundLibraryItem BackgroundLibraryItem::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  return {
      .id = reader.required<Uuid>("id"),
      .name = reader.required<std::string>("name"),
      .path = reader.required<std::string>("path"),
      .addedAt = reader.required<double>("addedAt"),
  };
}

json::Ordered BackgroundLibraryItem::toJson() const {
  json::Ordered object = json::Ordered::object();
  object["id"] = json::encode(id);
  object["name"] = name;
  object["path"] = path;
  object["addedAt"] = addedAt;
  return object;
}

}  // namespace glimra

// Equality is defaulted and takes in a new field by itself, while this list of fields has to be
// extended by hand.
std::size_t std::hash<glimra::BackgroundLibraryItem>::operator()(
    const glimra::BackgroundLibraryItem& item) const noexcept {
  return glimra::hashValues(item.id, item.name, item.path, item.addedAt);
}

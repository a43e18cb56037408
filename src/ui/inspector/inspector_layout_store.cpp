/*
 * Keeps each panel's section order in memory and writes it to one user default. The constructor
 * decodes the stored JSON once, order() turns a panel's raw names into a complete list of
 * sections, and move() edits that list, stores it back in orders_, tells listeners and saves.
 */
#include "ui/inspector/inspector_layout_store.h"

#include <algorithm>

#include "platform/json.h"
#include "platform/user_defaults.h"

namespace glimra {

namespace {

constexpr std::string_view kOrderKey = "inspectorSectionOrderJSON";

// A damaged value reads as no orders at all, so every panel shows its defaults.
InspectorLayoutStore::Orders decodeOrders(const std::optional<std::string>& text) {
  if (!text) return {};
  try {
    const json::Value value = json::parse(*text);
    if (!value.is_object()) return {};
    InspectorLayoutStore::Orders orders;
    for (const auto& [key, list] : value.items()) {
      // One list or name of the wrong type discards the orders of all panels, not just the one it
      // belongs to.
      if (!list.is_array()) return {};
      std::vector<std::string> names;
      for (const auto& name : list) {
        if (!name.is_string()) return {};
        names.push_back(name.get<std::string>());
      }
      orders[key] = std::move(names);
    }
    return orders;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

InspectorLayoutStore::InspectorLayoutStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), orders_(decodeOrders(defaults.text(kOrderKey))) {}

std::vector<InspectorSectionID> InspectorLayoutStore::order(InspectorSectionContext context) const {
  std::vector<InspectorSectionID> result;
  if (const auto stored = orders_.find(contextName(context).toStdString());
      stored != orders_.end()) {
    for (const std::string& name : stored->second) {
      const auto id = sectionIDFromRawValue(QString::fromStdString(name));
      if (id && belongsTo(*id, context)) result.push_back(*id);
    }
  }
  // Sections the stored list lacks still have to show. With defaults a, b, c and a stored list of
  // just b, the result is b, a, c.
  for (const InspectorSectionID id : defaultSectionOrder(context)) {
    if (std::find(result.begin(), result.end(), id) == result.end()) result.push_back(id);
  }
  return result;
}

void InspectorLayoutStore::move(InspectorSectionID id, int slot, InspectorSectionContext context) {
  std::vector<InspectorSectionID> current = order(context);
  const auto found = std::find(current.begin(), current.end(), id);
  if (found == current.end()) return;
  const int pos = static_cast<int>(found - current.begin());
  if (slot == pos || slot == pos + 1) return;
  current.erase(found);
  const int n = static_cast<int>(current.size());
  // The slot counts positions before the section was taken out, so a target behind the old place
  // shifts down by one. Moving a in a, b, c, d to slot 3 gives target 2 and the order b, c, a, d.
  int target = std::clamp(slot, 0, n + 1);
  if (pos < target) --target;
  target = std::min(target, n);
  current.insert(current.begin() + target, id);

  std::vector<std::string> names;
  for (const InspectorSectionID section : current) names.push_back(rawValue(section).toStdString());
  orders_[contextName(context).toStdString()] = std::move(names);
  // Listeners already read the new order from orders_ here, though the default is written only
  // afterwards.
  emit ordersChanged();
  save();
}

void InspectorLayoutStore::save() const {
  json::Ordered value = json::Ordered::object();
  for (const auto& [key, names] : orders_) value[key] = names;
  defaults_.setText(kOrderKey, json::writeCompact(value));
}

}  // namespace glimra

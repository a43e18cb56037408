/*
 * Builds the JSON object for a command and draws the number that identifies it.
 */
#include "printer/command_envelope.h"

#include <QRandomGenerator>

namespace glimra {

json::Value commandEnvelope(int id, const std::string& method, const json::Value& params,
                            const std::optional<json::Value>& extra) {
  json::Value envelope = {{"id", id}, {"method", method}, {"params", params}};
  // An extra that is not an object has no keys to merge and is ignored.
  if (extra && extra->is_object()) {
    for (const auto& [key, value] : extra->items()) envelope[key] = value;
  }
  return envelope;
}

int newCommandID() {
  // The upper bound is exclusive.
  return static_cast<int>(QRandomGenerator::global()->bounded(1, 1000000));
}

}  // namespace glimra

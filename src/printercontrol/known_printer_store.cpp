#include "printercontrol/known_printer_store.h"

#include "platform/ascii_text.h"
#include "platform/json.h"
#include "platform/user_defaults.h"

namespace glimra {
namespace {

constexpr std::string_view kModeKey = "trustedOnlyMode";
constexpr std::string_view kSerialsKey = "knownPrinterSerials";

// The stored serials: bytes of one JSON array of texts. Anything else reads as none; the
// bad value stays stored until the next save replaces it.
std::set<std::string> readSerials(const UserDefaults& defaults) {
  const auto data = defaults.bytes(kSerialsKey);
  if (!data) return {};
  try {
    const json::Value list = json::parse(std::string_view(data->constData(), data->size()));
    if (!list.is_array()) return {};
    std::set<std::string> serials;
    for (const json::Value& element : list) {
      if (!element.is_string()) return {};
      serials.insert(element.get<std::string>());
    }
    return serials;
  } catch (const json::DecodeError&) {
    return {};
  }
}

}  // namespace

KnownPrinterStore& KnownPrinterStore::shared() {
  static KnownPrinterStore store(UserDefaults::standard());
  return store;
}

KnownPrinterStore::KnownPrinterStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
  // On until the user turns it off: registered rather than stored, so that a first start has
  // nothing of its own to write.
  defaults_.registerDefaults(json::Value{{std::string(kModeKey), true}});
  // A stored value of another kind reads as absent; the first-start value stands in.
  trustedOnlyMode_ = defaults_.boolean(kModeKey).value_or(true);
  trustedSerials_ = readSerials(defaults_);
}

void KnownPrinterStore::setTrustedOnlyMode(bool on) {
  trustedOnlyMode_ = on;
  emit trustedOnlyModeChanged();
  saveMode();
}

void KnownPrinterStore::setTrustedSerials(std::set<std::string> serials) {
  trustedSerials_ = std::move(serials);
  emit trustedSerialsChanged();
}

bool KnownPrinterStore::isTrusted(const std::optional<std::string>& serial) const {
  if (!serial || serial->empty()) return false;
  return trustedSerials_.contains(*serial);
}

void KnownPrinterStore::trustSerial(std::string_view serial) {
  std::string trimmed = std::string(trimAsciiSpace(serial));
  if (trimmed.empty()) return;
  trustedSerials_.insert(std::move(trimmed));
  emit trustedSerialsChanged();
  saveSerials();
}

void KnownPrinterStore::saveSerials() {
  json::Ordered list = json::Ordered::array();
  for (const std::string& serial : trustedSerials_) list.push_back(serial);
  defaults_.setBytes(kSerialsKey, QByteArray::fromStdString(json::writeCompact(list)));
}

void KnownPrinterStore::saveMode() {
  defaults_.setBool(kModeKey, trustedOnlyMode_);
}

}  // namespace glimra

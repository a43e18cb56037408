#pragma once

#include <QObject>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace glimra {

class UserDefaults;

// The printers the user trusts, by serial number, and whether only those are offered.
// Both survive restarts in the user defaults. Main thread only.
class KnownPrinterStore final : public QObject {
  Q_OBJECT

 public:
  // The process's store, on the standard user defaults, made on first use.
  static KnownPrinterStore& shared();

  // On a first start (no stored mode) the trusted-only mode is switched on and written.
  explicit KnownPrinterStore(UserDefaults& defaults, QObject* parent = nullptr);

  bool trustedOnlyMode() const { return trustedOnlyMode_; }
  // Written to the user defaults at once.
  void setTrustedOnlyMode(bool on);

  const std::set<std::string>& trustedSerials() const { return trustedSerials_; }
  // Not written: callers that edit the set call saveSerials() afterwards.
  void setTrustedSerials(std::set<std::string> serials);

  // Exactly this text, without trimming or folding case; an absent or empty serial is not.
  bool isTrusted(const std::optional<std::string>& serial) const;
  // Adds the serial trimmed and writes the set; a serial of only blanks does nothing.
  void trustSerial(std::string_view serial);

  void saveSerials();
  void saveMode();

 signals:
  // Sent on every assignment, also of an equal value.
  void trustedOnlyModeChanged();
  void trustedSerialsChanged();

 private:
  UserDefaults& defaults_;
  bool trustedOnlyMode_ = true;
  std::set<std::string> trustedSerials_;
};

}  // namespace glimra

#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace glimra {

// Serial numbers of Bluetooth LE printers by peripheral address, learned once per process
// so a printer is asked only the first time it is seen. Nothing is stored on disk. Safe to
// use from any thread.
class RevOduBLESerialCache {
 public:
  // The one cache of the process.
  static RevOduBLESerialCache& shared();

  std::optional<std::string> serial(const std::string& peripheralID) const;
  void store(const std::string& peripheralID, const std::string& serial);

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::string> serialsByBLEIdentifier_;
};

}  // namespace glimra

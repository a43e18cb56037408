#pragma once

#include <QDateTime>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/json.h"
#include "platform/uuid.h"
#include "printer/discovered_device.h"

namespace glimra {

// Where a print job stands. A job is active while queued or running and finished once done,
// failed or canceled; a finished job never becomes active again.
enum class PrintQueueStatus { queued, running, done, error, canceled };

bool isActive(PrintQueueStatus status);
bool isFinished(PrintQueueStatus status);

// Its text forms (json::enumText, json::enumFromText, exact and case-sensitive) are below.
enum class JobPhase { prepare, upload, print, action, cut, error, done };

// The phase a print event names: the exact lower-case phase names, anything else prepare.
JobPhase jobPhaseFromEventPhase(std::string_view eventPhase);

// One line of a job's log.
struct JobEvent {
  enum class Tag { ok, info, warn, error };

  Uuid id;
  QDateTime timestamp;
  Tag tag = Tag::info;
  std::string message;

  // A new event with a fresh id, stamped now.
  static JobEvent make(Tag tag, std::string message);

  friend bool operator==(const JobEvent&, const JobEvent&) = default;
};

// One print job. The first six fields are fixed when the job is queued; the rest change
// while it runs.
struct PrintQueueJob {
  Uuid id;
  DiscoveredDevice printer;  // a copy taken when queued, never brought up to date
  int stickerCount = 0;
  bool supportsCut = false;
  int sheetCopies = 1;
  QDateTime createdAt;
  PrintQueueStatus status = PrintQueueStatus::queued;
  JobPhase phase = JobPhase::prepare;
  double progress = 0;
  std::string statusMessage;
  std::vector<JobEvent> events;
  std::optional<QDateTime> completedAt;

  friend bool operator==(const PrintQueueJob&, const PrintQueueJob&) = default;
};

// How the printer shown to the user is connected.
struct UsbConnection {
  std::optional<std::string> serial;
  friend bool operator==(const UsbConnection&, const UsbConnection&) = default;
};
struct BleConnection {
  std::string address;
  friend bool operator==(const BleConnection&, const BleConnection&) = default;
};
using PrinterConnection = std::variant<UsbConnection, BleConnection>;

// The printer shown by the toolbar.
struct PrinterState {
  struct Connected {
    std::string name;
    PrinterConnection via;
    friend bool operator==(const Connected&, const Connected&) = default;
  };
  struct Busy {
    std::string name;
    PrinterConnection via;
    JobPhase phase = JobPhase::prepare;
    double progress = 0;
    friend bool operator==(const Busy&, const Busy&) = default;
  };
  struct Disconnected {
    friend bool operator==(const Disconnected&, const Disconnected&) = default;
  };

  std::variant<Disconnected, Connected, Busy> value;

  friend bool operator==(const PrinterState&, const PrinterState&) = default;
};

}  // namespace glimra

template <>
struct glimra::json::EnumTexts<glimra::JobPhase> {
  static constexpr std::array<EnumText<JobPhase>, 7> all{{
      {"prepare", JobPhase::prepare},
      {"upload", JobPhase::upload},
      {"print", JobPhase::print},
      {"action", JobPhase::action},
      {"cut", JobPhase::cut},
      {"error", JobPhase::error},
      {"done", JobPhase::done},
  }};
};

template <>
struct glimra::json::EnumTexts<glimra::JobEvent::Tag> {
  static constexpr std::array<EnumText<JobEvent::Tag>, 4> all{{
      {"ok", JobEvent::Tag::ok},
      {"info", JobEvent::Tag::info},
      {"warn", JobEvent::Tag::warn},
      {"error", JobEvent::Tag::error},
  }};
};

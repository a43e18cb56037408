#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/uuid.h"

namespace glimra {

// One labelled line of the printer details; every row built gets a fresh id.
struct DiagnosticRow {
  Uuid id = Uuid::random();
  std::string label;
  std::string value;

  friend bool operator==(const DiagnosticRow&, const DiagnosticRow&) = default;
};

// What one diagnostics read found out about a printer.
struct DiagnosticsSnapshot {
  std::chrono::system_clock::time_point refreshedAt;
  std::vector<DiagnosticRow> connection;  // always Name, Transport, Identifier, endpoint
  std::vector<DiagnosticRow> identity;
  std::vector<DiagnosticRow> status;
  std::vector<DiagnosticRow> raw;               // each reply as the printer sent it
  std::optional<std::int64_t> autoOffInterval;  // seconds

  friend bool operator==(const DiagnosticsSnapshot&, const DiagnosticsSnapshot&) = default;
};

}  // namespace glimra

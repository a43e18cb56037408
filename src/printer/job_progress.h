#pragma once

#include <cstdint>
#include <string>

namespace glimra {

// Where a running job stands, as the user sees it: a phase name ("prepare", "print",
// "cut", "done"), a message and the fraction of the whole job.
struct JobProgress {
  std::string phase;
  std::string message;
  double fraction = 0;

  friend bool operator==(const JobProgress&, const JobProgress&) = default;
};

// From a job record's state and counters. Several copies share the span from 0.57 to 0.97
// equally. The cut ratio is held within 0...1 and the copy index within the copies, so a
// printer's odd counters never push progress past the end or back at the last copy.
JobProgress jobProgressState(std::int64_t jobState, std::int64_t subState, std::int64_t cutsDone,
                             std::int64_t cutsTotal, std::int64_t copyIndex, std::int64_t copies);

std::string cuttingProgressText(std::int64_t n, std::int64_t m);  // "Cutting 4 of 10..."
std::string copyProgressText(std::int64_t k, std::int64_t n, const std::string& text);
std::string jobFailedText(std::int64_t state, std::int64_t sub, const std::string& suffix);

}  // namespace glimra

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/json.h"
#include "printer/lenient_readers.h"

namespace glimra {

// The printer's record of one job, from a "get-job-info" reply. Every number is read
// leniently, so a state sent as text ("9", "7") is seen.
struct JobRecord {
  std::int64_t jobState = 0;
  std::int64_t jobSubState = 0;
  std::optional<std::int64_t> cuttingProgress;
  std::optional<std::int64_t> cutContours;
  std::optional<std::int64_t> transferStatus;
  CopyCounters copy;

  // The record of the reply (the first of a list, or the object, or its "info"); nothing
  // when the reply holds none or a record with nothing but an "error-code".
  static std::optional<JobRecord> fromReply(const json::Value& reply, std::int64_t fallbackCopies);

  bool isAborted() const { return jobState == 7 && jobSubState == 7000; }
  bool isCancelled() const { return jobState == 8; }
  bool isFailed() const { return jobState == 7 && jobSubState != 7000; }
  bool isComplete() const { return jobState == 9; }
  bool transferFailed() const { return transferStatus == 3 && jobState != 1; }

  // "[Glimra Poll] jobState=3 jobSub=0 transfer=nil cut=0/0 copy=1/1".
  std::string pollLine() const;
};

}  // namespace glimra

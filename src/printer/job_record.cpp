/*
 * Reads a job's state and counters out of a printer reply. recordOf finds the JSON object that
 * holds them, fromReply copies its fields, and pollLine renders them as one log line. When there
 * is no such object the caller gets an empty optional, not a job in state 0.
 */
#include "printer/job_record.h"

#include <algorithm>

namespace glimra {
namespace {

const json::Value* recordOf(const json::Value& reply) {
  const json::Value* result = memberOf(reply, "result");
  if (result == nullptr) return nullptr;
  // The record is either "result" itself or the first element of an array.
  const json::Value* record = result->is_array() ? elementOf(*result, 0) : result;
  if (record == nullptr || !record->is_object()) return nullptr;
  const json::Value* info = memberOf(*record, "info");
  // A nested "info" object replaces the outer record, so the check below looks at its keys alone.
  if (info != nullptr && info->is_object()) record = info;
  // A record that only carries an error code says nothing about the job.
  for (auto it = record->begin(); it != record->end(); ++it) {
    if (it.key() != "error-code") return record;
  }
  // An empty object ends here too.
  return nullptr;
}

}  // namespace

std::optional<JobRecord> JobRecord::fromReply(const json::Value& reply,
                                              std::int64_t fallbackCopies) {
  const json::Value* record = recordOf(reply);
  if (record == nullptr) return std::nullopt;
  JobRecord job;
  // A missing state reads as 0, while the cut and transfer fields stay empty so that absence
  // remains visible.
  job.jobState = lenientInt(memberOf(*record, "job-state")).value_or(0);
  job.jobSubState = lenientInt(memberOf(*record, "job-sub-state")).value_or(0);
  job.cuttingProgress = lenientInt(memberOf(*record, "cutting-progress"));
  job.cutContours = lenientInt(memberOf(*record, "cut-contours"));
  job.transferStatus = lenientInt(memberOf(*record, "transfer-status"));
  job.copy = copyCounters(*record, fallbackCopies);
  return job;
}

std::string JobRecord::pollLine() const {
  // Shows the zero-based index from 1 and caps it at the number of copies: with 3 copies, index 1
  // shows 2 and index 3 shows 3. A negative index shows 1, and a copy count below 1 is treated as
  // 1 for the cap.
  const std::int64_t shownCopy = copy.copyIndex >= std::max<std::int64_t>(copy.copies, 1)
                                     ? std::max<std::int64_t>(copy.copies, 1)
                                     : std::max<std::int64_t>(copy.copyIndex + 1, 1);
  return "[Glimra Poll] jobState=" + std::to_string(jobState) +
         " jobSub=" + std::to_string(jobSubState) +
         " transfer=" + (transferStatus ? std::to_string(*transferStatus) : std::string("nil")) +
         " cut=" + std::to_string(cuttingProgress.value_or(0)) + "/" +
         std::to_string(cutContours.value_or(0)) + " copy=" + std::to_string(shownCopy) + "/" +
         std::to_string(copy.copies);
}

}  // namespace glimra

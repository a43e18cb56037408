#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/json.h"

namespace glimra {

// A JSON value handed to the link unchanged (an object or an array).
struct RevOduCommandPayload {
  json::Value value;

  friend bool operator==(const RevOduCommandPayload&, const RevOduCommandPayload&) = default;
};

// The command that creates a print job on the printer.
struct RevOduJobRequest {
  std::string method;  // "print_job", "print-job" or "combo-job"
  RevOduCommandPayload params;
  std::optional<RevOduCommandPayload> extra;  // top-level keys of the envelope

  friend bool operator==(const RevOduJobRequest&, const RevOduJobRequest&) = default;
};

// What the job is: the file sizes and the printer's media and job codes.
struct JobRequestOptions {
  bool printOnly = false;
  std::int64_t jpegSize = 0;
  std::int64_t pltSize = 0;
  std::int64_t mediaSize = 0;  // 5012 (4 x 6 in) or 5013 (4 x 7 in)
  std::int64_t mediaType = 0;  // 2010 print-only, 2030 print and cut
  std::int64_t jobType = 0;    // 0 print-only, 600 print and cut
  std::int64_t copies = 1;     // sent as 1...99
};

// The request in the dialect of the link. Bluetooth LE print-only requests carry the send
// time (whole seconds since 1970); USB requests name their files after `documentStem`
// (32 lower-case hexadecimal digits, new for every job).
RevOduJobRequest makeJobRequest(const JobRequestOptions& options, bool isBLE,
                                std::int64_t sendTimeSeconds, const std::string& documentStem);

// A new document stem: a random UUID without hyphens, in lower case.
std::string newDocumentStem();

// The printer's refusal of a job, as the sentence the user sees; nothing when it took it.
std::optional<std::string> jobRejectionMessage(const json::Value& reply);

// The job ID the printer gave the job; only a JSON integer within 32 bits counts.
std::optional<std::uint32_t> parseJobID(const json::Value& reply);

}  // namespace glimra

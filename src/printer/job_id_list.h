#pragma once

#include <cstdint>
#include <optional>

#include "platform/json.h"

namespace glimra {

// The printer's active job in a "get-job-id-list" reply, whatever shape it takes: the first
// job ID above 0 in a number, a ";"-separated text, an array, or under the keys
// "job-id-list", "job_id_list", "job-id", "job_id", "result" of an object (in that order).
std::optional<std::uint32_t> parseJobIDList(const json::Value* value);

// A printer job ID is 32 bits wide; any other number is no job ID.
std::optional<std::uint32_t> jobIDFromInteger(std::optional<std::int64_t> value);

}  // namespace glimra

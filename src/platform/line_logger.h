#pragma once

#include <string_view>

namespace glimra {

// Writes one whole line to standard output. Lines from different threads never interleave,
// and each is flushed at once so a crash loses nothing already logged.
void logLine(std::string_view line);

}  // namespace glimra

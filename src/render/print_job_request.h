#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/placement.h"
#include "render/print_job_settings.h"

namespace glimra {

// Everything the printer client needs for one job. It passes in memory only, never to disk.
struct PrintJobRequest {
  PrintJobSettings settings;
  std::vector<Placement> placements;             // the sheet's placements that have an image
  std::optional<std::string> renderedJPGBase64;  // absent when the sheet could not be rendered
  std::optional<std::string> cutSVGBase64;       // absent exactly when the JPEG is

  friend bool operator==(const PrintJobRequest&, const PrintJobRequest&) = default;
};

}  // namespace glimra

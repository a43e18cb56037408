#pragma once

#include <QString>
#include <string>

#include "state/print_queue_model.h"

namespace glimra {

// What the print progress sheet shows of the visible job, gathered by its host each time
// the job or the sheet changes.
struct PrintProgressValues {
  JobPhase phase = JobPhase::prepare;
  double progress = 0;
  std::string statusMessage;
  int stickerCount = 0;
  bool supportsCut = true;
  QString mediaSize;  // "4 x 7 in"

  friend bool operator==(const PrintProgressValues&, const PrintProgressValues&) = default;
};

}  // namespace glimra

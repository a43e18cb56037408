#pragma once

#include <QString>
#include <optional>

#include "state/print_queue_model.h"
#include "ui/kit/color.h"

namespace glimra {

// How one job of the compact print queue reads: its status word, symbol and tint, and the
// whole percentage shown while it is queued or running.
struct PrintQueueRowStyle {
  QString statusText;
  QString statusSymbol;
  Color statusTint;
  std::optional<QString> percentage;
  Color percentageTint;
  bool cancels = false;  // the small button cancels (else it removes the finished job)

  static PrintQueueRowStyle of(const PrintQueueJob& job);
};

// The line under the four listed jobs: "+ 3 more"; nothing for four jobs or fewer.
std::optional<QString> printQueueMoreText(std::size_t jobCount);
inline constexpr std::size_t kCompactQueueRows = 4;

}  // namespace glimra

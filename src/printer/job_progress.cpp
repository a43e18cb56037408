/*
 * Maps a printer's numeric job state and counters to a phase, a message and a fraction.
 * jobProgressState answers most states with fixed values and sends state 3 through
 * printingOrCutting, which chooses between the sub-state table, a fixed cutter stage and a counted
 * cut. With two or more copies the result is then squeezed into the current copy's slice of the
 * range.
 */
#include "printer/job_progress.h"

#include <algorithm>

#include "printer/printer_code_tables.h"

namespace glimra {
namespace {

// Both spans end at 0.97: 0.57 + 0.4 and 0.79 + 0.18.
constexpr double kPrintStart = 0.57;
constexpr double kPrintSpan = 0.4;
constexpr double kCutStart = 0.79;
constexpr double kCutSpan = 0.18;

bool isCutSubState(std::int64_t subState) {
  return subState >= 3028 && subState <= 3031;
}

// The cutter's own stages, shown while no cut count is known.
JobProgress cutterStage(std::int64_t subState) {
  switch (subState) {
    case 3028:
      return {"cut", "Positioning cutter...", 0.77};
    case 3029:
      return {"cut", "Homing cutter...", 0.78};
    case 3031:
      return {"cut", "Ejecting...", 0.97};
    default:
      return {"cut", "Cutting...", kCutStart};
  }
}

JobProgress countedCut(std::int64_t cutsDone, std::int64_t cutsTotal, double ratio) {
  const std::string message =
      cutsTotal == 1
          ? "Cutting..."
          : cuttingProgressText(std::clamp<std::int64_t>(cutsDone, 1, cutsTotal), cutsTotal);
  return {"cut", message, kCutStart + kCutSpan * ratio};
}

JobProgress printingOrCutting(std::int64_t subState, std::int64_t cutsDone,
                              std::int64_t cutsTotal) {
  if (!isCutSubState(subState) && cutsTotal <= 0) {
    const auto row = printerSubStateProgress(subState);
    return {"print", std::string(row.text), row.fraction};
  }
  if (cutsTotal <= 0) return cutterStage(subState);
  // The total is above zero from here on, so the division is defined.
  const double ratio =
      std::clamp(static_cast<double>(cutsDone) / static_cast<double>(cutsTotal), 0.0, 1.0);
  // A known count wins over the cutter's stage as soon as one cut is done. Before that, 3028, 3029
  // and 3031 show their own stage, and any other sub-state except 3030 and 0 falls through to cut
  // 1 at ratio 0.
  if (subState == 3030 || cutsDone > 0 || subState == 0)
    return countedCut(cutsDone, cutsTotal, ratio);
  if (isCutSubState(subState)) return cutterStage(subState);
  return countedCut(1, cutsTotal, ratio);
}

}  // namespace

JobProgress jobProgressState(std::int64_t jobState, std::int64_t subState, std::int64_t cutsDone,
                             std::int64_t cutsTotal, std::int64_t copyIndex, std::int64_t copies) {
  if (jobState == 1 || jobState == 2) return {"prepare", "Initializing...", kPrintStart};
  if (jobState == 9) return {"done", "Complete", 1.0};
  if (jobState != 3) return {"print", "Processing...", 0.6};

  JobProgress progress = printingOrCutting(subState, cutsDone, cutsTotal);
  if (copies < 2) return progress;
  // copyIndex counts from 0 and is shown from 1.
  const std::int64_t index = std::clamp<std::int64_t>(copyIndex, 0, copies - 1);
  progress.message = copyProgressText(index + 1, copies, progress.message);
  // Turns the single-copy fraction into a share of one copy. For the second of 2 copies at 0.77,
  // within is 0.5 and the result is (1 + 0.5) / 2 * 0.4 + 0.57 = 0.87.
  const double within = std::clamp((progress.fraction - kPrintStart) / kPrintSpan, 0.0, 1.0);
  progress.fraction =
      (static_cast<double>(index) + within) / static_cast<double>(copies) * kPrintSpan +
      kPrintStart;
  return progress;
}

std::string cuttingProgressText(std::int64_t n, std::int64_t m) {
  return "Cutting " + std::to_string(n) + " of " + std::to_string(m) + "...";
}

std::string copyProgressText(std::int64_t k, std::int64_t n, const std::string& text) {
  return "Copy " + std::to_string(k) + "/" + std::to_string(n) + ": " + text;
}

std::string jobFailedText(std::int64_t state, std::int64_t sub, const std::string& suffix) {
  return "Job failed (state=" + std::to_string(state) + ", sub=" + std::to_string(sub) + ")" +
         suffix;
}

}  // namespace glimra

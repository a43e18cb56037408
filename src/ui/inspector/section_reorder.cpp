/*
 * Turns the height of a dragged header into an insertion slot, and that slot into the height of a
 * marker. Slots count positions in the order with the dragged section still in it, so both
 * functions need the same order.
 */
#include "ui/inspector/section_reorder.h"

#include <algorithm>

namespace glimra {

int reorderInsertIndex(const std::vector<InspectorSectionID>& order, InspectorSectionID dragged,
                       qreal y, const SectionFrames& headerFrames) {
  // With A, B, C at midpoints 10, 50 and 90 and A dragged, y = 60 passes B and gives 2; y = 100
  // gives 3, the end.
  for (std::size_t p = 0; p < order.size(); ++p) {
    if (order[p] == dragged) continue;
    const auto frame = headerFrames.find(order[p]);
    if (frame != headerFrames.end() && frame->second.center().y() > y) return static_cast<int>(p);
  }
  return static_cast<int>(order.size());
}

std::optional<qreal> reorderMarkerY(const std::vector<InspectorSectionID>& order,
                                    InspectorSectionID dragged, int insertIndex,
                                    const SectionFrames& headerFrames,
                                    const SectionFrames& sectionFrames) {
  const auto found = std::find(order.begin(), order.end(), dragged);
  if (found == order.end()) return std::nullopt;
  const int pos = static_cast<int>(found - order.begin());
  // The slots just before and just after the dragged section leave the order as it is: for B in A,
  // B, C these are 1 and 2.
  if (insertIndex == pos || insertIndex == pos + 1) return std::nullopt;
  const int count = static_cast<int>(order.size());
  if (insertIndex < count) {
    const auto frame = headerFrames.find(order[static_cast<std::size_t>(insertIndex)]);
    if (frame == headerFrames.end()) return std::nullopt;
    return frame->second.top() - 3;
  }
  const auto last = sectionFrames.find(order.back());
  if (last == sectionFrames.end()) return std::nullopt;
  return last->second.bottom() + 3;
}

}  // namespace glimra

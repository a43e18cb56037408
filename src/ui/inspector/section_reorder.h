#pragma once

#include <QRectF>
#include <map>
#include <optional>
#include <vector>

#include "ui/inspector/inspector_section_id.h"

namespace glimra {

// Frames of the shown sections, in the stack's coordinates; hidden sections have none.
using SectionFrames = std::map<InspectorSectionID, QRectF>;

// The slot a dragged header would land in at height `y`: the first section of the order,
// other than the dragged one, whose header midpoint lies below `y`; else the end.
int reorderInsertIndex(const std::vector<InspectorSectionID>& order, InspectorSectionID dragged,
                       qreal y, const SectionFrames& headerFrames);

// Where the insertion marker is centred, or nothing when dropping there would change nothing
// or the frame it sits on is not shown: 3 pt above the header at the slot, or 3 pt below the
// last section for the end.
std::optional<qreal> reorderMarkerY(const std::vector<InspectorSectionID>& order,
                                    InspectorSectionID dragged, int insertIndex,
                                    const SectionFrames& headerFrames,
                                    const SectionFrames& sectionFrames);

}  // namespace glimra

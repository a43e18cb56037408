#pragma once

#include "platform/uuid.h"

namespace glimra {

// One line a dragged placement snapped to, in sheet points: a vertical line at
// x = `position`, or a horizontal one at y = `position`.
struct SnapGuide {
  enum class Axis { horizontal, vertical };

  Uuid id = Uuid::random();  // new for every guide
  Axis axis = Axis::vertical;
  double position = 0;

  friend bool operator==(const SnapGuide&, const SnapGuide&) = default;
};

}  // namespace glimra

#pragma once

#include <QPointF>
#include <optional>

#include "model/geometry_types.h"

namespace glimra {

// A left-button drag as a pan of the sheet. It stays a tap while the pointer keeps within 4
// canvas points of the press, and pans once it has gone 10: when Shift is held at that
// moment, or for as long as the pan is armed (pan mode or Space). Positions and offsets are
// canvas points.
class PanDrag {
 public:
  explicit PanDrag(QPointF start) : start_(start) {}

  // A move to `position`; returns the offset the sheet shows meanwhile (zero while the drag
  // does not pan). `shiftMayPan`: Shift is held where a Shift drag pans.
  Size moved(QPointF position, bool shiftMayPan, bool panArmed);
  // The release at `position`: how far the sheet moves, when the drag pans. The Shift pan and
  // the armed pan may both have recognised it; the sheet moves once, as its preview showed.
  std::optional<Size> released(QPointF position, bool panArmed) const;

  // Whether the pointer has kept within a tap's reach.
  bool isTap() const { return !wandered_; }
  QPointF translation(QPointF position) const { return position - start_; }

 private:
  bool pans(bool panArmed) const { return shiftPan_ || (farEnough_ && panArmed); }

  QPointF start_;
  bool wandered_ = false;
  bool farEnough_ = false;
  bool shiftPan_ = false;
};

}  // namespace glimra

#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// How one node of an edited path is drawn: a circle for a node with handles, else a square,
// filled and outlined, in the painter's points.
struct CutPathAnchor {
  double diameter = 10;
  bool round = true;
  QColor fill;
  QColor stroke;
  double strokeWidth = 1.5;

  // Draws the anchor centred at `centre`, with the painter's render hints.
  void paint(QPainter& painter, Point centre) const;
};

// Kept pictures of the path editor's anchors. A traced outline has hundreds of nodes, and
// outlining hundreds of small circles every frame of a drag is most of the frame's work;
// copying a picture of each costs a fraction of it. A picture is kept for each look, device
// pixel ratio and position within a device pixel, in 32nds, so that an anchor lies where
// its drawing would put it, to a sixty-fourth of a pixel. A painter that turns, skews or scales
// other than by the device pixel ratio gets the anchor drawn.
class CutPathAnchorSprites {
 public:
  void draw(QPainter& painter, Point centre, const CutPathAnchor& anchor);

  std::size_t spriteCount() const { return spriteCount_; }

 private:
  // Everything a picture depends on besides where the centre lies within a device pixel.
  using Look = std::tuple<double, bool, QRgb, QRgb, double, qreal>;
  struct Sprite {
    QImage image;  // null until first asked for
    int pad = 0;   // device pixels from the picture's corner to its centre's pixel
  };
  // One picture per position within a pixel, row by row.
  using Phases = std::vector<Sprite>;

  Phases& phasesFor(const Look& look);
  static Sprite drawn(const CutPathAnchor& anchor, qreal ratio, int phaseX, int phaseY);

  std::map<Look, Phases> looks_;
  // Neighbouring anchors mostly look alike: the last look asked for is found without a search.
  std::optional<Look> lastLook_;
  Phases* lastPhases_ = nullptr;
  std::size_t spriteCount_ = 0;
};

}  // namespace glimra

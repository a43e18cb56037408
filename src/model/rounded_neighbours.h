#pragma once

#include "model/cut_path.h"

namespace glimra::RoundedNeighbours {

// At no margin each piece of a drawing is cut round its own outline, and a corner rounded on
// one piece can reach another: a bay's arc over a stroke or a dot standing in the bay, a
// hole's arc over the end of a piece inside the hole, a corner's arc across a hole of its
// own. `ink` is the drawing's outline and `cut` the same subpaths, each rounded (and mended
// where its arcs ran across its own piece), at `size` millimetres. Where a piece's cut crosses
// another's, or has come to hold it or to lie in it, while their outlines did neither, the
// pieces met are cut as one region, as a margin grows them into one: the pieces as rounded
// united, with what they enclose between them, their holes taken out and what stands in those
// holes put back; the knife goes round its boundaries, holes included, curves followed to
// within `tolerance` (in the unit box). Whether one outline holds another is told at a point
// well inside it, so pieces that only touch (a shared corner or edge, a circle on a corner)
// meet nothing. Pieces that meet nothing new keep their cuts as they were, and so do outlines
// that crossed each other before any rounding, and every piece of a group where what would be
// taken out as a hole crosses another outline: a shape drawn over others, no hole.
CutPath joined(const CutPath& ink, CutPath cut, Size size, double tolerance);

}  // namespace glimra::RoundedNeighbours

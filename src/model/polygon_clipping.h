#pragma once

#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// Boolean operations and exact offsets of closed rings, for the cases our own offset steps
// cannot settle: where grown outlines overlap, or a ring's own walls pass each other. Rings
// are closed lists of points in millimetres; results are the outer boundaries of the region
// (holes left out), each without self-crossings, listed largest first. Coordinates are
// rounded to a grid far finer than a knife can follow (0.01 µm for sticker-sized rings).
namespace PolygonClipping {

// The region covered by the ring (non-zero winding, whichever way a loop of a ring that
// crosses itself runs) grown by `distance`, with the parts of the ring that enclose nothing
// (a needle, a stem run out and back) grown too; or that region shrunk, when negative. Every
// edge moved by exactly that distance and corners mitred up to four distances from their
// vertex, then squared off. Empty when nothing remains or the input is not finite.
std::vector<std::vector<Point>> offsetOutlines(const std::vector<Point>& ring, double distance);

// The region covered by the ring grown by `distance` with its corners round: every point
// within `distance` of the region, with arcs followed to within `arcTolerance`, their chords
// inside them.
std::vector<std::vector<Point>> roundOffsetOutlines(const std::vector<Point>& ring, double distance,
                                                    double arcTolerance);

// The outer boundaries of the union of the rings' regions (non-zero winding, whatever each
// ring's direction).
std::vector<std::vector<Point>> unitedOutlines(const std::vector<std::vector<Point>>& rings);

// The same outer boundaries, sooner, where one may touch itself or another at a point
// rather than be parted there: what a further union takes in.
std::vector<std::vector<Point>> unitedOutlinesTouching(
    const std::vector<std::vector<Point>>& rings);

// Every boundary, outer ones and holes alike, of the region that nested levels of rings make,
// as a drawing's pieces, the holes in them and the pieces inside those holes do: the first
// level's rings united with the gaps they enclose filled, then each next level's rings taken
// out of what is there and put back in turn. Rings count whichever way they run.
std::vector<std::vector<Point>> nestedBoundaries(
    const std::vector<std::vector<std::vector<Point>>>& levels);

}  // namespace PolygonClipping
}  // namespace glimra

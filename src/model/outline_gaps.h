#pragma once

#include <vector>

#include "model/geometry_types.h"
#include "model/indexed_ring.h"

namespace glimra {

// The gaps narrower than the knife keeps cuts apart (kKnifeSeparation) along `outlines`, the
// united outlines of `rings`, each as the ring of what fills it: between two rings' stretches
// of outline that face each other across the outside, come that near each other and, where
// the rings overlap, run along each other. United with the outlines, they leave no sliver
// between two rings for the knife to cut free; no gap wider than that is filled, and a ring's
// own notches are left as they are, as is a notch open to the outside where two rings meet.
// A filling that would lie within the outlines already is left out.
std::vector<std::vector<Point>> gapFillings(const std::vector<std::vector<Point>>& outlines,
                                            std::vector<const IndexedRing*> rings);

}  // namespace glimra

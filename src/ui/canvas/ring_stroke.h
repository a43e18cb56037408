#pragma once

#include <QPainter>
#include <QPen>

#include "model/cut_path.h"
#include "model/placement.h"

namespace glimra {

// Strokes `path` placed through `placement` with `pen` (antialiased, no brush) ring by ring:
// one stroke of a path of hundreds of rings (clip art cut along its shapes) costs many times
// more than its rings stroked one by one. Rings wholly outside what the painter paints are
// left out, and rings that lie on one another (a blend drawn as dozens of copies of one shape)
// do not darken where they overlap, as one stroke of them all would not: they are stroked
// opaque onto a layer of their own, which is then laid on at the pen's opacity. Rings of
// fewer than two nodes draw nothing.
void strokeRings(QPainter& painter, const CutPath& path, const Placement& placement,
                 const QPen& pen);

}  // namespace glimra

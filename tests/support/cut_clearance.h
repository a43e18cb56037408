#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/cut_path.h"

namespace glimra::testing {

// How a knife path lies against the artwork it is meant to go round, measured by brute
// force in millimetres, independently of the code under test.
struct CutClearance {
  bool crossesItself = false;   // a ring crosses itself or another ring of the cut
  bool entersArtwork = false;   // a point of the cut inside a piece of the artwork
  bool artworkOutside = false;  // a piece not enclosed by any ring of the cut
  double nearest = std::numeric_limits<double>::infinity();  // cut to artwork
  // The nearest two rings of the cut come to each other: nearer than a knife keeps its cuts
  // apart, they run into each other and cut free what lies between them.
  double ringsApart = std::numeric_limits<double>::infinity();

  std::string describe() const {
    return std::string(crossesItself ? "crosses itself; " : "") +
           (entersArtwork ? "enters the artwork; " : "") +
           (artworkOutside ? "leaves a piece outside; " : "") + "nearest " +
           std::to_string(nearest) + " mm, rings " + std::to_string(ringsApart) + " mm apart";
  }
};

namespace detail {

using Ring = std::vector<Point>;

inline std::vector<Ring> ringsInMillimetres(const CutPath& path, Size size) {
  // Far finer than the offset's own flattening, so curves count as drawn.
  std::vector<Ring> rings = path.flattenedSubpaths(1e-5);
  for (Ring& ring : rings) {
    for (Point& p : ring) p = {p.x * size.width, p.y * size.height};
  }
  std::erase_if(rings, [](const Ring& ring) { return ring.size() < 3; });
  return rings;
}

inline double pointSegment(Point p, Point a, Point b) {
  const Point ab = b - a;
  const double ll = dot(ab, ab);
  const double t = ll > 0 ? std::clamp(dot(p - a, ab) / ll, 0.0, 1.0) : 0.0;
  return distance(p, a + ab * t);
}

inline bool properlyCross(Point a, Point b, Point c, Point d) {
  const double d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
  const double d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
  return ((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0));
}

inline double segmentSegment(Point a, Point b, Point c, Point d) {
  if (properlyCross(a, b, c, d)) return 0;
  return std::min(
      {pointSegment(a, c, d), pointSegment(b, c, d), pointSegment(c, a, b), pointSegment(d, a, b)});
}

inline bool inside(Point p, const Ring& ring) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Point a = ring[i], b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

inline bool boxesApart(Point a, Point b, Point c, Point d) {
  return std::max(c.x, d.x) < std::min(a.x, b.x) || std::max(a.x, b.x) < std::min(c.x, d.x) ||
         std::max(c.y, d.y) < std::min(a.y, b.y) || std::max(a.y, b.y) < std::min(c.y, d.y);
}

inline bool crossEachOther(const Ring& first, const Ring& second) {
  const Rect a = Rect::enclosing(first), b = Rect::enclosing(second);
  if (!a.meets(b)) return false;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const Point p = first[i], q = first[(i + 1) % first.size()];
    if (boxesApart(p, q, {b.minX(), b.minY()}, {b.maxX(), b.maxY()})) continue;
    for (std::size_t j = 0; j < second.size(); ++j) {
      const Point c = second[j], d = second[(j + 1) % second.size()];
      if (!boxesApart(p, q, c, d) && properlyCross(p, q, c, d)) return true;
    }
  }
  return false;
}

// The nearest two rings come to each other where that is within `limit`; beyond it, more than
// `limit` or the infinity.
inline double ringDistance(const Ring& first, const Ring& second, double limit) {
  const Rect b = Rect::enclosing(second).grownBy(limit);
  if (!Rect::enclosing(first).meets(b)) return std::numeric_limits<double>::infinity();
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < first.size(); ++i) {
    const Point p = first[i], q = first[(i + 1) % first.size()];
    if (boxesApart(p, q, {b.minX(), b.minY()}, {b.maxX(), b.maxY()})) continue;
    for (std::size_t j = 0; j < second.size(); ++j) {
      nearest = std::min(nearest, segmentSegment(p, q, second[j], second[(j + 1) % second.size()]));
    }
  }
  return nearest;
}

// Every point of `ring` in steps of a hundredth of a millimetre, corners included.
template <class Visit>
void walkRing(const std::vector<Point>& ring, Visit visit) {
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Point start = ring[i];
    const Point end = ring[(i + 1) % ring.size()];
    const int steps = std::max(1, static_cast<int>(std::ceil(distance(start, end) / 0.01)));
    for (int k = 0; k < steps; ++k) visit(start + (end - start) * (static_cast<double>(k) / steps));
  }
}

inline bool crossesItself(const Ring& ring) {
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      if (properlyCross(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n])) return true;
    }
  }
  return false;
}

}  // namespace detail

// The farthest any point of the rings `from` lies from the rings `to`, each walked in steps
// of a hundredth of a millimetre; points inside `to` are left out when `outsideOnly`.
inline double farthestFrom(const std::vector<std::vector<Point>>& from,
                           const std::vector<std::vector<Point>>& to, bool outsideOnly) {
  double farthest = 0;
  for (const std::vector<Point>& ring : from) {
    detail::walkRing(ring, [&](Point p) {
      if (outsideOnly && std::any_of(to.begin(), to.end(), [&](const std::vector<Point>& other) {
            return detail::inside(p, other);
          })) {
        return;
      }
      double nearest = HUGE_VAL;
      for (const std::vector<Point>& other : to) {
        for (std::size_t j = 0; j < other.size() && nearest > farthest; ++j) {
          nearest =
              std::min(nearest, detail::pointSegment(p, other[j], other[(j + 1) % other.size()]));
        }
      }
      farthest = std::max(farthest, nearest);
    });
  }
  return farthest;
}

// Whether a ring of the cut runs across an edge of the artwork from one side to the other,
// through the ink or into it, at `size` millimetres. A corner rounded into the ink does not:
// its arc leaves the corner's edges where it touches them. Ends nearer the other edge's line
// than a hundred-thousandth of a millimetre count as touching it.
inline bool crossesArtwork(const CutPath& artwork, const CutPath& cut, Size size) {
  using detail::Ring;
  const auto clearOf = [](Point a, Point b, Point p) {
    return std::abs(cross(b - a, p - a)) > 1e-5 * distance(a, b);
  };
  const std::vector<Ring> pieces = detail::ringsInMillimetres(artwork, size);
  for (const Ring& ring : detail::ringsInMillimetres(cut, size)) {
    for (const Ring& piece : pieces) {
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point a = ring[i], b = ring[(i + 1) % ring.size()];
        for (std::size_t j = 0; j < piece.size(); ++j) {
          const Point c = piece[j], d = piece[(j + 1) % piece.size()];
          if (detail::boxesApart(a, b, c, d) || !detail::properlyCross(a, b, c, d)) continue;
          if (clearOf(a, b, c) && clearOf(a, b, d) && clearOf(c, d, a) && clearOf(c, d, b))
            return true;
        }
      }
    }
  }
  return false;
}

// How deep the cut runs into what pieces keep of their ink, in millimetres, 0 where it runs
// nowhere into it: into a piece of `pieces` and its ring of `rounded` (the pieces with their
// corners rounded, subpath for subpath) both, a piece's rounding taking the rest off. Every
// ring of `pieces` is a piece of ink; the cut is walked in steps of a hundredth of a millimetre.
inline double deepestIntoKeptInk(const CutPath& pieces, const CutPath& rounded, const CutPath& cut,
                                 Size size) {
  using detail::Ring;
  const std::vector<Ring> inks = detail::ringsInMillimetres(pieces, size);
  const std::vector<Ring> kept = detail::ringsInMillimetres(rounded, size);
  std::vector<Rect> boxes;
  for (const Ring& ink : inks) boxes.push_back(Rect::enclosing(ink));
  const auto toBoundary = [](Point p, const Ring& ring) {
    double nearest = HUGE_VAL;
    for (std::size_t j = 0; j < ring.size(); ++j)
      nearest = std::min(nearest, detail::pointSegment(p, ring[j], ring[(j + 1) % ring.size()]));
    return nearest;
  };
  double deepest = 0;
  for (const Ring& ring : detail::ringsInMillimetres(cut, size)) {
    detail::walkRing(ring, [&](Point p) {
      for (std::size_t piece = 0; piece < inks.size() && piece < kept.size(); ++piece) {
        if (!boxes[piece].contains(p) || !detail::inside(p, inks[piece]) ||
            !detail::inside(p, kept[piece])) {
          continue;
        }
        deepest =
            std::max(deepest, std::min(toBoundary(p, inks[piece]), toBoundary(p, kept[piece])));
      }
    });
  }
  return deepest;
}

// The cut and the artwork both as paths in the sticker's unit box at `size` millimetres.
inline CutClearance measureCutClearance(const CutPath& artwork, const CutPath& cut, Size size) {
  using detail::Ring;
  const std::vector<Ring> pieces = detail::ringsInMillimetres(artwork, size);
  const std::vector<Ring> rings = detail::ringsInMillimetres(cut, size);
  CutClearance result;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const Ring& ring = rings[r];
    result.crossesItself = result.crossesItself || detail::crossesItself(ring);
    for (std::size_t other = r + 1; other < rings.size(); ++other) {
      result.crossesItself = result.crossesItself || detail::crossEachOther(ring, rings[other]);
      // Only rings nearer each other than a millimetre are measured.
      result.ringsApart =
          std::min(result.ringsApart, detail::ringDistance(ring, rings[other], 1.0));
    }
    for (const Ring& piece : pieces) {
      for (const Point& p : ring) {
        result.entersArtwork = result.entersArtwork || detail::inside(p, piece);
      }
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point a = ring[i], b = ring[(i + 1) % ring.size()];
        for (std::size_t j = 0; j < piece.size(); ++j) {
          const Point c = piece[j], d = piece[(j + 1) % piece.size()];
          // Only pairs whose boxes come nearer than the nearest so far can lower it.
          if (std::max({std::min(c.x, d.x) - std::max(a.x, b.x),
                        std::min(a.x, b.x) - std::max(c.x, d.x),
                        std::min(c.y, d.y) - std::max(a.y, b.y),
                        std::min(a.y, b.y) - std::max(c.y, d.y)}) >= result.nearest) {
            continue;
          }
          result.nearest = std::min(result.nearest, detail::segmentSegment(a, b, c, d));
        }
      }
    }
  }
  for (const Ring& piece : pieces) {
    const bool enclosed = std::any_of(rings.begin(), rings.end(), [&](const Ring& ring) {
      return detail::inside(piece.front(), ring);
    });
    result.artworkOutside = result.artworkOutside || !enclosed;
  }
  return result;
}

}  // namespace glimra::testing

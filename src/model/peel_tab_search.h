#pragma once

#include <array>
#include <optional>
#include <vector>

#include "model/outline_ring.h"
#include "model/peel_tab_shape.h"

namespace glimra {

// Where on an outline a peel tab can go: it must stick out into free space, on a stretch
// that bends outwards, clear of the rest of the outline and of any notch. Every candidate
// position is tested against hard rejections and then scored; the best wins. All lengths
// are millimetres in the outline's frame (y down).
class PeelTabSearch {
 public:
  struct Position {
    double arc = 0;  // arc position of the tab's centre
    double score = 0;
    double lift = 0;  // how far the tab's neck starts out from its chord
  };

  // `halfSpan` M: the tab covers the outline from M before its centre to M after it.
  PeelTabSearch(const OutlineRing& ring, double halfSpan, double radius);

  // The best position, or nothing when no candidate survives.
  std::optional<Position> findBestPosition() const;

  // Whether a tab centred at `arc` (moved there by the user) and lifted by `lift` (the lift
  // of the position the search chose) passes the hard tests that keep it out of the
  // sticker; the bend test is left out, so it may sit on a straight run.
  bool acceptsMovedCentre(double arc, double lift) const;

  // The normal of a chord (middle `m`, direction `u`) that points out of the outline, judged
  // by probes at scale `radius` on both sides; nothing when both sides look inside.
  static std::optional<Point> outwardNormal(const OutlineRing& ring, Point m, Point u,
                                            double radius);

  // The unit direction in which the outline turns at `arc` over `window` (into the sticker on
  // an outward bulge), or zero where it runs straight.
  Point bendDirection(double arc, double window) const;

  // How well the stretch round `arc` bulges out along `normal`: 0...1.
  double convexity(double arc, Point normal) const;

  // How much other parts of the outline crowd the tab's band: 0...1.
  double intrusionPenalty(double arc, const TabBase& base, double bulge, double lift) const;

  // The numbers of positions tried and of outline samples checked against a tab's band.
  int candidateCount() const;
  int bandSampleCount() const;

 private:
  enum class Mode { strict, relaxed, movedCentre };
  struct Candidate;
  struct Sample {
    double arc;
    std::optional<Point> point;
  };

  std::optional<Candidate> evaluate(double arc, Mode mode, double movedLift = 0) const;
  std::array<double, 5> bendAlongNormal(double arc, Point normal) const;
  bool isOwnStretch(double sampleArc, double arc) const;
  std::vector<Sample> samples(int count) const;

  const OutlineRing& ring_;
  double halfSpan_;
  double radius_;
  std::vector<Sample> bandSamples_;
  std::vector<Sample> intrusionSamples_;
};

}  // namespace glimra

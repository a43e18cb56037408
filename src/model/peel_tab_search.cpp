/*
 * Slides a tab of fixed span along an outline in even steps and keeps the position with the
 * highest score. findBestPosition hands each step to evaluate, which builds the chord, its outward
 * normal and the tab's shape, gives up at the first failed test and scores what is left from bend,
 * convexity and crowding. acceptsMovedCentre runs the same tests for a given position without the
 * bend test or a score. The outline samples are taken once in the constructor and only read
 * afterwards; the ring is held by reference and must outlive the search.
 */
#include "model/peel_tab_search.h"

#include <algorithm>
#include <cmath>

namespace glimra {
namespace {

constexpr std::array<double, 5> kConvexityOffsets{-0.5, -0.25, 0, 0.25, 0.5};

// Scores closer than this are a tie, so the choice does not hang on the last bits of a
// computation (mirror-symmetric outlines give equal scores on both sides).
constexpr double kScoreTie = 0.0005;

// Clamps while still a double, so a huge quotient cannot overflow the conversion to int.
int clampedCount(double count, double low, double high) {
  return static_cast<int>(std::clamp(std::trunc(count), low, high));
}

}  // namespace

// What evaluate learns about a position that passes. `ratio` is the chord's length over the arc
// length it spans: 1 on a straight run, less the more the outline curves.
struct PeelTabSearch::Candidate {
  double arc = 0;
  double score = 0;
  double lift = 0;
  double ratio = 0;
  double convexity = 0;
  double intrusion = 0;
  Point centre;
};

PeelTabSearch::PeelTabSearch(const OutlineRing& ring, double halfSpan, double radius)
    : ring_(ring), halfSpan_(halfSpan), radius_(radius) {
  // The samples depend on the ring and radius, not on the position tried, so one set serves all
  // candidates. For a perimeter of 200 and radius 6, the band gets 200 / 2.7 = 74 samples and the
  // intrusion set is capped at 80.
  bandSamples_ = samples(bandSampleCount());
  intrusionSamples_ =
      samples(clampedCount(ring_.perimeter() / std::max(0.5, 0.3 * radius_), 36, 80));
}

int PeelTabSearch::candidateCount() const {
  return clampedCount(ring_.perimeter() / std::max(0.45 * halfSpan_, 1.1), 56, 160);
}

int PeelTabSearch::bandSampleCount() const {
  return clampedCount(ring_.perimeter() / std::max(0.75, 0.45 * radius_), 72, 220);
}

std::vector<PeelTabSearch::Sample> PeelTabSearch::samples(int count) const {
  std::vector<Sample> result;
  result.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double arc = i * ring_.perimeter() / count;
    // A sample on a segment too short to measure holds no point; the loops that read the samples
    // must skip it.
    result.push_back({arc, ring_.pointAt(arc)});
  }
  return result;
}

// Measures from the start of the tab's stretch, so the test also works across the first point:
// with perimeter 200, half span 6.4 and arc 2, sample 197 wraps to 1.4 ahead, within 12.8.
bool PeelTabSearch::isOwnStretch(double sampleArc, double arc) const {
  const double ahead = ring_.wrapped(sampleArc - (arc - halfSpan_));
  return ahead >= -0.001 && ahead <= 2 * halfSpan_ + 0.001;
}

std::optional<Point> PeelTabSearch::outwardNormal(const OutlineRing& ring, Point m, Point u,
                                                  double radius) {
  const Point sides[2] = {{-u.y, u.x}, {u.y, -u.x}};
  double scores[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    double outside = 0, inside = 0;
    for (const double a : {-0.72, -0.36, 0.0, 0.36, 0.72}) {
      for (const double d : {0.35, 0.8, 1.25, 1.8, 2.35}) {
        const Point probe = m + (u * a + sides[side] * d) * radius;
        (ring.contains(probe) ? inside : outside) += d;
      }
    }
    // Each probe votes with its distance d, and one inside costs 1.8 times what one outside earns.
    // A side with all 25 probes outside scores 32.75; one with all inside scores -58.95. A tie
    // goes to the first side.
    scores[side] = outside - 1.8 * inside;
  }
  if (scores[0] <= 0 && scores[1] <= 0) return std::nullopt;
  return scores[1] > scores[0] ? sides[1] : sides[0];
}

Point PeelTabSearch::bendDirection(double arc, double window) const {
  if (!(ring_.perimeter() > 0)) return {};
  const auto g = ring_.pointAt(arc - window);
  const auto p = ring_.pointAt(arc);
  const auto q = ring_.pointAt(arc + window);
  if (!g || !p || !q) return {};
  const double l1 = distance(*g, *p);
  const double l2 = distance(*p, *q);
  if (!(l1 > 0.001) || !(l2 > 0.001)) return {};
  // The difference of the two unit directions points to the inner side of the turn: going along +x
  // and then +y gives (-1, 1) before scaling. Scaling to unit length drops the sharpness, so a
  // gentle curve counts as much as a corner.
  const Point d = (*q - *p) / l2 - (*p - *g) / l1;
  const double len = length(d);
  return len > 0.001 ? d / len : Point{};
}

std::array<double, 5> PeelTabSearch::bendAlongNormal(double arc, Point normal) const {
  const double window = std::max(0.3 * radius_, 0.2 * halfSpan_);
  const double reach = std::max(0.92 * halfSpan_, 0.95 * radius_);
  std::array<double, 5> dots{};
  for (std::size_t i = 0; i < dots.size(); ++i) {
    dots[i] = dot(bendDirection(arc + 2 * kConvexityOffsets[i] * reach, window), normal);
  }
  return dots;
}

// Only negative dots, where the outline bulges towards the normal, count. The weights are 0.65,
// 0.825, 1, 0.825 and 0.65, 3.95 in sum: a bulge at all five places gives 1, one at the middle
// alone 0.18 + 0.82 / 3.95 = 0.39.
double PeelTabSearch::convexity(double arc, Point normal) const {
  const std::array<double, 5> dots = bendAlongNormal(arc, normal);
  double largest = 0, weighted = 0, weights = 0;
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const double o = std::max(0.0, -dots[i]);
    const double weight = 1 - 0.35 * std::abs(2 * kConvexityOffsets[i]);
    largest = std::max(largest, o);
    weighted += weight * o;
    weights += weight;
  }
  return std::min(1.0, 0.18 * largest + 0.82 * weighted / weights);
}

// Takes the worst sample, not a mean. One within the box costs at least 0.35, and more the nearer
// it is to the tab's centre line and middle height. The box is wider than the band that evaluate
// rejects on (at radius 6, the neck plus 3.3 against plus 1.2), so a survivor can still be
// penalised.
double PeelTabSearch::intrusionPenalty(double arc, const TabBase& base, double bulge,
                                       double lift) const {
  const double r = radius_;
  const PeelTabShape shape = PeelTabShape::make(base.chord, r, bulge, lift);
  const double height = shape.height;
  const double halfWidth = shape.neck + 0.55 * r;
  double worst = 0;
  for (const Sample& sample : intrusionSamples_) {
    if (isOwnStretch(sample.arc, arc) || !sample.point) continue;
    const Point d = *sample.point - base.middle;
    const double along = std::abs(dot(d, base.along));
    const double across = dot(d, base.outward);
    if (!(across > -0.35 * r && across < 1.18 * height + lift && along < halfWidth)) continue;
    const double value =
        0.35 + 0.45 * (1 - std::min(along / std::max(0.001, halfWidth), 1.0)) +
        0.2 *
            (1 - std::min(std::abs(across - lift - 0.55 * height) / std::max(0.001, 0.75 * height),
                          1.0));
    worst = std::max(worst, value);
  }
  return std::min(1.0, worst);
}

std::optional<PeelTabSearch::Candidate> PeelTabSearch::evaluate(double arc, Mode mode,
                                                                double movedLift) const {
  const double r = radius_;
  const double M = halfSpan_;
  const auto centre = ring_.pointAt(arc);
  const auto start = ring_.pointAt(arc - M);
  const auto end = ring_.pointAt(arc + M);
  if (!centre || !start || !end) return std::nullopt;

  const double c = distance(*start, *end);
  if (!(c > 0.5)) return std::nullopt;
  const double ratio = 2 * M > 0.001 ? c / (2 * M) : c / 0.001;
  if (!(ratio > 0.42)) return std::nullopt;

  const Point m = (*start + *end) * 0.5;
  const Point u = (*end - *start) / c;
  const auto n = outwardNormal(ring_, m, u, r);
  if (!n) return std::nullopt;
  const TabBase base{m, u, *n, c};

  // The outline must bend away from the tab. The relaxed pass, for outlines where nothing
  // bends clearly enough, still refuses a stretch that turns towards the tab anywhere.
  double bend = 0;
  if (mode != Mode::movedCentre) {
    // Negative when the outline bulges towards the tab. A straight run gives 0, which the strict
    // mode refuses and the relaxed one lets through.
    bend = dot(bendDirection(arc, std::max(0.45 * r, 0.35 * M)), *n);
    if (mode == Mode::strict && !(bend < -0.03)) return std::nullopt;
    if (mode == Mode::relaxed) {
      if (!(bend < 0.03)) return std::nullopt;
      for (const double o : bendAlongNormal(arc, *n)) {
        if (o >= 0.03) return std::nullopt;
      }
    }
  }

  // The share of arc length lost to curving, used as the shape's bulge: a chord of 10.24 over an
  // arc of 12.8 gives 0.2, and at radius 6 a lift of (0.13 + 0.15) * 6 = 1.68.
  const double t = std::max(0.0, 1 - c / std::max(0.001, 2 * M));
  if (t > 0.56) return std::nullopt;
  // A moved tab keeps the lift of the position it was moved from: test the tab that is cut.
  const double z = mode == Mode::movedCentre ? movedLift : (0.65 * t + 0.15) * r;
  const PeelTabShape shape = PeelTabShape::make(c, r, t, z);
  const double height = shape.height;
  const double w7 = std::max(0.31 * c, 0.55 * r);

  // Body and neck probes: the tab's area must lie outside the sticker.
  const double e0 = std::max(0.12 * r, 0.35);
  const Point body[] = {{-w7, e0 + z},
                        {w7, e0 + z},
                        {-0.72 * w7, 0.58 * height + z},
                        {0, 0.58 * height + z},
                        {0.72 * w7, 0.58 * height + z},
                        {-0.46 * w7, 0.9 * height + z},
                        {0.46 * w7, 0.9 * height + z}};
  for (const Point& p : body) {
    if (ring_.contains(base.at(p.x, p.y))) return std::nullopt;
  }
  const double hb = shape.halfBase;
  const double nb = std::max(hb - std::min(0.36 * hb, std::max(0.1 * c, 0.34 * r)), 0.52 * hb);
  for (const double level : {0.22 * height + z, 0.48 * height + z, 0.72 * height + z}) {
    if (ring_.contains(base.at(-nb, level)) || ring_.contains(base.at(nb, level)))
      return std::nullopt;
  }

  // No other part of the outline may pass through the tab's band.
  const double s1 = shape.neck;
  // acrossMargin widens the band along the chord, normalMargin along the normal.
  const double acrossMargin = std::max(0.45, 0.2 * r);
  const double normalMargin = std::max(0.35, 0.16 * r);
  for (const Sample& sample : bandSamples_) {
    if (isOwnStretch(sample.arc, arc) || !sample.point) continue;
    const Point d = *sample.point - m;
    const double across = dot(d, *n);
    if (across > -normalMargin && across < height + z + normalMargin &&
        std::abs(dot(d, u)) < s1 + acrossMargin) {
      return std::nullopt;
    }
  }

  // The perforation itself must stay outside, and the stretch it replaces must not reach
  // past the chord's ends (a star's tip would be cut off).
  const std::vector<Point> profile = shape.profile(base);
  // The last profile point is skipped because it is the chord's end, on the outline itself.
  for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
    if (ring_.contains(profile[i])) return std::nullopt;
  }
  for (const Point& v : ring_.verticesBetween(arc - M, arc + M)) {
    if (std::abs(dot(v - m, u)) > c / 2) return std::nullopt;
  }
  if (mode == Mode::movedCentre) return Candidate{arc, 0, z, ratio, 0, 0, *centre};

  const double c1 = std::min(1.0, -bend);
  const double k = intrusionPenalty(arc, base, t, z);
  const double q = convexity(arc, *n);
  const double sag = distance(*centre, m) / std::max(0.001, M);
  // Convexity earns the most and crowding costs the most. With bend -0.9, q 1, sag 0.5, t 0.22 and
  // k 0 the score is 0.045 + 1.08 + 0.01 = 1.135; the smallest crowding, 0.35, would take off
  // 0.47.
  const double score = 0.05 * c1 + 1.08 * q + 0.02 * sag -
                       0.42 * std::pow(std::abs(t - 0.22), 1.2) - 1.35 * std::max(0.0, t - 0.44) -
                       0.28 * std::max(0.0, ratio - 0.94) - 0.8 * std::max(0.0, 0.5 - ratio) -
                       0.85 * std::max(0.0, -0.94 - bend) - 0.72 * std::max(0.0, c1 - q) - 1.35 * k;
  return Candidate{arc, score, z, ratio, q, k, *centre};
}

// The relaxed pass runs only if the strict one leaves no candidate, so a strict survivor wins
// whatever a relaxed one might have scored.
std::optional<PeelTabSearch::Position> PeelTabSearch::findBestPosition() const {
  if (ring_.size() < 3) return std::nullopt;
  const int count = candidateCount();
  // Outlines that bend nowhere clearly enough (stars) get a second, gentler pass.
  for (const Mode mode : {Mode::strict, Mode::relaxed}) {
    std::optional<Candidate> best;
    for (int i = 0; i < count; ++i) {
      const auto candidate = evaluate(i * ring_.perimeter() / count, mode);
      if (!candidate) continue;
      // Within a tie the centre further right wins, even with a slightly lower score: 0.9997 at x
      // 30 replaces 1.0000 at x 10.
      const bool replaces = !best || candidate->score >= best->score + kScoreTie ||
                            (std::abs(candidate->score - best->score) < kScoreTie &&
                             candidate->centre.x > best->centre.x + 1e-6);
      if (!replaces) continue;
      best = candidate;
      // A candidate this good ends the scan, so positions further along are not tried and the
      // result can depend on where the ring starts.
      if (best->ratio >= 0.72 && best->convexity >= 0.78 && best->score >= 1.12 &&
          best->intrusion <= 0.08) {
        break;
      }
    }
    if (best) return Position{best->arc, best->score, best->lift};
  }
  return std::nullopt;
}

bool PeelTabSearch::acceptsMovedCentre(double arc, double lift) const {
  return evaluate(arc, Mode::movedCentre, lift).has_value();
}

}  // namespace glimra

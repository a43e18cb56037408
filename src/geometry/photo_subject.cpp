#include "geometry/photo_subject.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "geometry/attached_parts.h"
#include "geometry/colour_shares.h"
#include "geometry/disc.h"
#include "geometry/enclosed_regions.h"
#include "geometry/half_opaque.h"
#include "geometry/scene_through_holes.h"

namespace glimra::PhotoSubject {
namespace {

// How surely subject a pixel is at most to be cleared, and at least to be kept whole.
constexpr double kSureScene = 0.25;
constexpr double kSureSubject = 0.75;
// An enclosed region the network is on average at least this sure of is kept whole.
constexpr double kDoubtfulRegion = 0.15;
// Thinner than this share of the photo's longer side is a line, not a body ...
constexpr double kThinShare = 0.02;
// ... and a line reaching this share of it across the photo and past its edge is a lattice.
constexpr double kLatticeReach = 0.25;
// A thin part shorter than this many times the thinness is no line but a sliver.
constexpr int kLeastLine = 2;
// Colours are told apart in this many levels a channel when lines are matched to the scene; a
// colour at least this common in what the network is all but certain is scene is the scene's,
// and a piece whose lines are at least this share of such colours is of the scene: mortar the
// network kept hanging from a subject is coloured as the mortar it left, a plant's stalks are
// not. What it is less certain of may be the subject's own, such as the tufts of a seed head
// it dropped, which would make the filaments it kept look like the scene.
constexpr int kLineLevels = 16;
constexpr double kCommonInScene = 0.002;
constexpr double kSceneLines = 0.5;
constexpr float kCertainScene = 0.005f;
// Left of a lattice's piece, a part smaller than this share of its largest part is a crossing,
// and so is a part with no room for a disc whose radius is this many times the thinness.
constexpr double kRemnantShare = 0.2;
constexpr double kRemnantDepth = 1.5;
// Where the network is this unsure ...
constexpr float kUnsureLow = 0.1f;
constexpr float kUnsureHigh = 0.9f;
// ... over more than this share of the photo, it cannot tell a subject from the scene.
constexpr double kMostlyUnsure = 0.3;
// A subject the network found is on average at least this surely subject ...
constexpr double kLeastMeanSureness = 0.8;
// ... or, when it is one piece with a body, at least this: the network may be only moderately
// sure inside an object it still tells cleanly from the scene, or over a flower or a seed head
// the frame cuts, whose petals and filaments leave much of its outline's hull empty.
constexpr double kLeastOnePieceSureness = 0.6;
// One piece holding at least this share of what is kept is the subject's.
constexpr double kOnePiece = 0.9;
// What the network leans to at all is gathered in one place when one piece holds at least this
// share of it.
constexpr double kGathered = 0.5;

// How thin a part of what is kept in `mask` is at most to be a line.
int thinnessOf(const cv::Mat& mask) {
  return std::max(2, static_cast<int>(std::max(mask.cols, mask.rows) * kThinShare));
}

cv::Mat rampedOpacity(const cv::Mat& share) {
  cv::Mat opacity;
  share.convertTo(opacity, CV_8U, 255 / (kSureSubject - kSureScene),
                  -255 * kSureScene / (kSureSubject - kSureScene));
  return opacity;
}

// Clears each pixel whose label is marked in `cleared`.
void clearLabelled(cv::Mat& opacity, const cv::Mat& labels, const std::vector<bool>& cleared) {
  for (int y = 0; y < opacity.rows; ++y) {
    const auto* label = labels.ptr<int>(y);
    uchar* alpha = opacity.ptr<uchar>(y);
    for (int x = 0; x < opacity.cols; ++x) {
      if (cleared[label[x]]) alpha[x] = 0;
    }
  }
}

// Clears every piece of the opacity that is nowhere at least half opaque.
void clearGhosts(cv::Mat& opacity) {
  cv::Mat labels;
  const int count = cv::connectedComponents(opacity > 0, labels, 8, CV_32S);
  std::vector<uchar> peak(static_cast<std::size_t>(count), 0);
  for (int y = 0; y < opacity.rows; ++y) {
    const auto* label = labels.ptr<int>(y);
    const uchar* alpha = opacity.ptr<uchar>(y);
    for (int x = 0; x < opacity.cols; ++x) peak[label[x]] = std::max(peak[label[x]], alpha[x]);
  }
  std::vector<bool> ghost(peak.size());
  std::transform(peak.begin(), peak.end(), ghost.begin(),
                 [](uchar most) { return most < kHalfOpaque; });
  clearLabelled(opacity, labels, ghost);
}

// Keeps whole each region the subject encloses where the network is unsure (a light flat fill
// inside an outline, which it half takes for background) and clears each it is sure is
// background (the hole of a ring, the sky between an arm and the body).
void settleEnclosedRegions(cv::Mat& opacity, const cv::Mat& share) {
  cv::Mat labels;
  const int count = enclosedRegions(opacity >= kHalfOpaque, labels);
  if (count <= 0) return;
  std::vector<double> sum(static_cast<std::size_t>(count) + 1, 0);
  std::vector<long> size(static_cast<std::size_t>(count) + 1, 0);
  for (int y = 0; y < share.rows; ++y) {
    const auto* label = labels.ptr<int>(y);
    const auto* sure = share.ptr<float>(y);
    for (int x = 0; x < share.cols; ++x) {
      sum[label[x]] += sure[x];
      ++size[label[x]];
    }
  }
  std::vector<uchar> settled(static_cast<std::size_t>(count) + 1, 0);
  for (int region = 1; region <= count; ++region)
    settled[region] = sum[region] >= kDoubtfulRegion * size[region] ? 255 : 0;
  for (int y = 0; y < opacity.rows; ++y) {
    const auto* label = labels.ptr<int>(y);
    uchar* alpha = opacity.ptr<uchar>(y);
    for (int x = 0; x < opacity.cols; ++x) {
      if (label[x] != 0) alpha[x] = settled[label[x]];
    }
  }
}

// Of a lattice's piece, once its lines are cleared, the crossings are left as bits: each bit
// much smaller than the largest part left of the same piece goes, and so does each bit with no
// room for a body much thicker than a line (where lines cross or widen), however many there are.
void clearRemnants(cv::Mat& opacity, const cv::Mat& pieces, const std::vector<bool>& latticed,
                   int thinness) {
  const cv::Mat kept = opacity >= kHalfOpaque;
  cv::Mat parts;
  cv::Mat stats;
  cv::Mat centroids;
  const int partCount = cv::connectedComponentsWithStats(kept, parts, stats, centroids, 8, CV_32S);
  cv::Mat depth;
  cv::distanceTransform(kept, depth, cv::DIST_L2, cv::DIST_MASK_PRECISE);
  std::vector<int> pieceOf(static_cast<std::size_t>(partCount), 0);
  std::vector<float> deepest(static_cast<std::size_t>(partCount), 0);
  for (int y = 0; y < parts.rows; ++y) {
    const auto* part = parts.ptr<int>(y);
    const auto* piece = pieces.ptr<int>(y);
    const auto* inside = depth.ptr<float>(y);
    for (int x = 0; x < parts.cols; ++x) {
      pieceOf[part[x]] = piece[x];
      deepest[part[x]] = std::max(deepest[part[x]], inside[x]);
    }
  }
  std::vector<int> largest(latticed.size(), 0);
  for (int part = 1; part < partCount; ++part) {
    largest[pieceOf[part]] =
        std::max(largest[pieceOf[part]], stats.at<int>(part, cv::CC_STAT_AREA));
  }
  std::vector<bool> remnant(static_cast<std::size_t>(partCount), false);
  for (int part = 1; part < partCount; ++part) {
    remnant[part] = latticed[pieceOf[part]] && (stats.at<int>(part, cv::CC_STAT_AREA) <
                                                    kRemnantShare * largest[pieceOf[part]] ||
                                                deepest[part] < kRemnantDepth * thinness);
  }
  clearLabelled(opacity, parts, remnant);
}

// The pieces of what is kept and the thin lines in them, as a lattice is told from a subject
// with thin parts.
struct PiecesAndLines {
  cv::Mat pieces;  // CV_32S: the piece of each pixel, 0 for none
  int pieceCount = 0;
  cv::Mat lines;  // CV_32S: the line of each thin pixel, 0 for none
  int lineCount = 0;
  std::vector<int> pieceOfLine;
  std::vector<int> sidesOfLine;   // the sides of the frame each line runs past, one bit a side
  std::vector<int> reachOfLine;   // the longer side of each line's bounds
  std::vector<bool> pastTheEdge;  // whether some line of the piece runs past the frame
  std::vector<bool> heldWhole;    // whether the network holds the piece whole, thin parts and all
};

// Labels in `pieces` (CV_32S, 0 for none) the pieces of `kept` and gives their count with the
// background's. Parts nearly touching are one piece: the network's answer may break a stalk a
// little short of the leaves it grows from, or a seed head's filaments short of their tufts.
int joinedPieces(const cv::Mat& kept, int thinness, cv::Mat& pieces) {
  cv::dilate(kept, pieces, disc(std::max(1, thinness / 2)));
  return cv::connectedComponents(pieces, pieces, 8, CV_32S);
}

// The sides of the frame, one bit each.
constexpr int kLeft = 1;
constexpr int kTop = 2;
constexpr int kRight = 4;
constexpr int kBottom = 8;
constexpr int kLeftAndRight = kLeft | kRight;
constexpr int kTopAndBottom = kTop | kBottom;

PiecesAndLines piecesAndLines(const cv::Mat& kept, const cv::Mat& thin, const cv::Mat& photo,
                              const cv::Mat& scene, int thinness) {
  PiecesAndLines found;
  found.pieceCount = joinedPieces(kept, thinness, found.pieces);
  cv::Mat stats;
  cv::Mat centroids;
  found.lineCount =
      cv::connectedComponentsWithStats(thin, found.lines, stats, centroids, 8, CV_32S);
  const auto pieces = static_cast<std::size_t>(found.pieceCount);
  const auto lines = static_cast<std::size_t>(found.lineCount);
  // A piece has a body when it has room somewhere for a disc much thicker than a line, more
  // than where a lattice's lines cross; its lines are of the scene when most of them have
  // colours common in `scene`.
  cv::Mat depth;
  cv::distanceTransform(kept, depth, cv::DIST_L2, cv::DIST_MASK_PRECISE);
  const std::vector<double> sceneColours = ColourShares::spreadOf(photo, scene, kLineLevels);
  found.pieceOfLine.assign(lines, 0);
  std::vector<bool> hasBody(pieces, false);
  std::vector<int> linePixels(pieces, 0);
  std::vector<int> sceneLinePixels(pieces, 0);
  for (int y = 0; y < kept.rows; ++y) {
    const auto* line = found.lines.ptr<int>(y);
    const auto* piece = found.pieces.ptr<int>(y);
    const auto* inside = depth.ptr<float>(y);
    const auto* colour = photo.ptr<cv::Vec3b>(y);
    for (int x = 0; x < kept.cols; ++x) {
      found.pieceOfLine[line[x]] = piece[x];
      if (inside[x] >= kRemnantDepth * thinness) hasBody[piece[x]] = true;
      if (line[x] == 0) continue;
      ++linePixels[piece[x]];
      if (sceneColours[ColourShares::binOf(colour[x], kLineLevels)] >= kCommonInScene)
        ++sceneLinePixels[piece[x]];
    }
  }
  // Whether a line of each piece crosses the photo, running past two opposite sides of the
  // frame; a line past two sides that meet only cuts off a corner, as the fan of a seed head
  // does whose tufts touch end to end. A sliver the opening left at a body's corner is no line.
  found.sidesOfLine.assign(lines, 0);
  found.reachOfLine.assign(lines, 0);
  found.pastTheEdge.assign(pieces, false);
  std::vector<bool> crossesThePhoto(pieces, false);
  for (int line = 1; line < found.lineCount; ++line) {
    const int left = stats.at<int>(line, cv::CC_STAT_LEFT);
    const int top = stats.at<int>(line, cv::CC_STAT_TOP);
    const int width = stats.at<int>(line, cv::CC_STAT_WIDTH);
    const int height = stats.at<int>(line, cv::CC_STAT_HEIGHT);
    const int piece = found.pieceOfLine[line];
    found.sidesOfLine[line] = (left == 0 ? kLeft : 0) | (top == 0 ? kTop : 0) |
                              (left + width == kept.cols ? kRight : 0) |
                              (top + height == kept.rows ? kBottom : 0);
    found.reachOfLine[line] = std::max(width, height);
    found.pastTheEdge[piece] = found.pastTheEdge[piece] || found.sidesOfLine[line] != 0;
    const int sides = found.sidesOfLine[line];
    if (found.reachOfLine[line] >= kLeastLine * thinness &&
        ((sides & kLeftAndRight) == kLeftAndRight || (sides & kTopAndBottom) == kTopAndBottom))
      crossesThePhoto[piece] = true;
  }
  // A subject the network holds whole has a body its thin parts are joined to, each running
  // out from it past one side of the frame, or two that meet: a plant's stalks and filaments
  // cut off at the top, the left, the right or several sides at once, whatever the frame does
  // to its pot. The lines of a lattice join one another across the photo, past opposite sides,
  // are lines alone, or have the colours of the scene.
  found.heldWhole.assign(pieces, false);
  for (std::size_t piece = 1; piece < pieces; ++piece) {
    found.heldWhole[piece] = hasBody[piece] && !crossesThePhoto[piece] &&
                             sceneLinePixels[piece] < kSceneLines * linePixels[piece];
  }
  return found;
}

// Clears the thin parts of each piece of what is kept that runs past the photo's edge in a thin
// line, once some such line reaches far across the photo: a lattice (the mortar of a brick
// wall, a fence) is no subject, nor are its stubs where it touches one, nor its shorter
// stretches the frame cuts off. Thin parts close to a subject's body stay, and so do all thin
// parts of a photo with no such reach (a handle, an antenna, a cable) and those of a subject
// the network holds whole (a plant's stalks, seeds and filaments, some cut off by the frame).
void clearLattices(cv::Mat& opacity, const cv::Mat& share, const cv::Mat& photo) {
  const cv::Mat kept = opacity >= kHalfOpaque;
  const int longer = std::max(kept.cols, kept.rows);
  const int thinness = thinnessOf(kept);
  cv::Mat bodies;
  cv::morphologyEx(kept, bodies, cv::MORPH_OPEN, disc(thinness));
  // A body keeps a narrow rim of what the opening rounded off, not the stubs of lines.
  cv::dilate(bodies, bodies, disc(std::max(1, thinness / 4)));
  const cv::Mat thin = kept & ~bodies;
  const PiecesAndLines found = piecesAndLines(kept, thin, photo, share < kCertainScene, thinness);
  bool photoHasLattice = false;
  for (int line = 1; line < found.lineCount; ++line) {
    photoHasLattice = photoHasLattice || (found.sidesOfLine[line] != 0 &&
                                          found.reachOfLine[line] >= kLatticeReach * longer &&
                                          !found.heldWhole[found.pieceOfLine[line]]);
  }
  // Once a lattice shows, its shorter stretches cut off by the frame are of it too.
  std::vector<bool> latticed(static_cast<std::size_t>(found.pieceCount), false);
  if (photoHasLattice) {
    for (int piece = 1; piece < found.pieceCount; ++piece)
      latticed[piece] = found.pastTheEdge[piece] && !found.heldWhole[piece];
  }
  cv::Mat lattice(kept.size(), CV_8UC1, cv::Scalar(0));
  for (int y = 0; y < kept.rows; ++y) {
    const uchar* isThin = thin.ptr<uchar>(y);
    const auto* piece = found.pieces.ptr<int>(y);
    uchar* isLattice = lattice.ptr<uchar>(y);
    for (int x = 0; x < kept.cols; ++x) isLattice[x] = isThin[x] && latticed[piece[x]] ? 255 : 0;
  }
  opacity.setTo(0, lattice);
  // The doubtful rim of a cleared line would be left as a faint trace of the lattice.
  cv::dilate(lattice, lattice, disc(std::max(1, thinness / 4)));
  opacity.setTo(0, lattice & (opacity < kHalfOpaque));
  clearRemnants(opacity, found.pieces, latticed, thinness);
}

// Whether what is kept is one piece with a body rather than specks or strands: most of it in
// one piece that has room somewhere for a disc much thicker than a line. How much of its
// outline's hull it fills does not matter: a flower's petals or a seed head's filaments leave
// much of it empty.
bool isOnePieceWithABody(const cv::Mat& kept, int keptCount) {
  const int thinness = thinnessOf(kept);
  cv::Mat pieces;
  const int count = joinedPieces(kept, thinness, pieces);
  cv::Mat depth;
  cv::distanceTransform(kept, depth, cv::DIST_L2, cv::DIST_MASK_PRECISE);
  std::vector<int> size(static_cast<std::size_t>(count), 0);
  std::vector<float> deepest(static_cast<std::size_t>(count), 0);
  for (int y = 0; y < kept.rows; ++y) {
    const auto* piece = pieces.ptr<int>(y);
    const uchar* isKept = kept.ptr<uchar>(y);
    const auto* inside = depth.ptr<float>(y);
    for (int x = 0; x < kept.cols; ++x) {
      if (isKept[x] == 0) continue;
      ++size[piece[x]];
      deepest[piece[x]] = std::max(deepest[piece[x]], inside[x]);
    }
  }
  const auto largest = std::max_element(size.begin(), size.end());
  if (largest == size.end() || *largest == 0) return false;
  return *largest >= kOnePiece * keptCount &&
         deepest[static_cast<std::size_t>(largest - size.begin())] >= kRemnantDepth * thinness;
}

// Whether what the network leans to at all lies scattered over the photo (a texture, a field
// of stars) rather than mostly in one place (a subject it is merely unsure of).
bool isScattered(const cv::Mat& share) {
  const cv::Mat leaning = share >= kSureScene;
  cv::Mat labels;
  cv::Mat stats;
  cv::Mat centroids;
  const int count = cv::connectedComponentsWithStats(leaning, labels, stats, centroids, 8, CV_32S);
  int largest = 0;
  for (int piece = 1; piece < count; ++piece)
    largest = std::max(largest, stats.at<int>(piece, cv::CC_STAT_AREA));
  return largest < kGathered * cv::countNonZero(leaning);
}

Doubt doubtOf(const cv::Mat& opacity, const cv::Mat& share) {
  const cv::Mat kept = opacity >= kHalfOpaque;
  const int keptCount = cv::countNonZero(kept);
  const double frame = static_cast<double>(share.total());
  // Judged where the network itself leans to subject: a doubtful region kept because the
  // subject encloses it is no sign of doubt about the subject.
  const cv::Mat leaning = kept & (share >= 0.5f);
  const double meanSure = keptCount ? cv::mean(share, leaning)[0] : 0;
  const cv::Mat unsure = (share > kUnsureLow) & (share < kUnsureHigh) & ~kept;
  const double unsureShare = cv::countNonZero(unsure) / frame;
  if (unsureShare > kMostlyUnsure) return Doubt::fillsTheFrame;
  if (keptCount == 0) return Doubt::nothing;
  const bool faint = meanSure < kLeastOnePieceSureness ||
                     (meanSure < kLeastMeanSureness && !isOnePieceWithABody(kept, keptCount));
  if (!faint) return Doubt::none;
  return isScattered(share) ? Doubt::fragments : Doubt::faint;
}

}  // namespace

Answer fromShare(const cv::Mat& share, const cv::Mat& photo) {
  Answer answer{rampedOpacity(share), Doubt::none};
  settleEnclosedRegions(answer.opacity, share);
  clearLattices(answer.opacity, share, photo);
  clearGhosts(answer.opacity);
  SceneThroughHoles::clear(answer.opacity, photo);
  AttachedParts::add(answer.opacity, photo);
  answer.doubt = doubtOf(answer.opacity, share);
  return answer;
}

}  // namespace glimra::PhotoSubject

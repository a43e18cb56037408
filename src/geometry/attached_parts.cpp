#include "geometry/attached_parts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <utility>
#include <vector>

#include "geometry/colour_shares.h"
#include "geometry/disc.h"
#include "geometry/half_opaque.h"

namespace glimra::AttachedParts {
namespace {

// A region is one colour while each pixel is within this many levels a channel of its
// neighbour, on the photo smoothed over this many pixels (a gradient is one region; grain and
// the texture of a scene break into many).
constexpr double kNeighbourStep = 3;
constexpr int kSmoothing = 5;
// A region lies against the subject where it comes within this many pixels of it: across the
// subject's own edge, blurred by the smoothing, colours change too fast to be one region.
constexpr int kAgainst = 4;
// A part holds at least this share of the kept subject and at most this: a region larger than
// the subject is the scene behind it.
constexpr double kLeastPart = 0.01;
constexpr double kMostPart = 0.4;
// A part lies against the subject along at least this share of its edge but not all of it: a
// part shows its own outline against the scene, and a region meeting nothing but the subject
// and the frame is a piece of the scene the subject cuts off. It covers at most this share of
// the subject's edge: a region that surrounds the subject is what it lies on.
constexpr double kLeastJoined = 0.3;
constexpr double kMostJoined = 0.9;
constexpr double kMostSurrounding = 0.5;
// A region whose outline runs along the frame for more than this share is the backdrop the
// photo was taken against (beside a sitter's head, up to the frame's corner).
constexpr double kMostFramed = 0.45;
// Colours are told apart in this many levels a channel; a colour is missing from the scene
// where less than this share of it has that colour or one a level off.
constexpr int kLevels = 16;
constexpr double kMissing = 0.002;
// A part's colours are unlike the scene's when at least this share of its pixels have a colour
// missing from the scene ...
constexpr double kLeastUnlike = 0.8;
// ... which is judged this many pixels away from the part and the subject (their own
// antialiased edges are neither) ...
constexpr int kEdgeBand = 4;
// ... and only while at least this share of the photo is left to judge by.
constexpr double kLeastScene = 0.02;
// A region at most this bright against the scene beside it, its hue within this share of the
// scene's, is a shadow the subject casts.
constexpr double kShadowBrightness = 0.85;
constexpr double kShadowHue = 0.03;
constexpr double kOffBlack = 10;

// The regions of one colour among the pixels not kept that come near the kept subject (set in
// `nearKept`).
struct Regions {
  cv::Mat labels;               // CV_32S, each region's number from 1, 0 elsewhere
  std::vector<cv::Rect> boxes;  // each region's bounds, the first for none
};

Regions regionsAround(const cv::Mat& photo, const cv::Mat& kept, const cv::Mat& nearKept) {
  cv::Mat smooth;
  cv::GaussianBlur(photo, smooth, cv::Size(kSmoothing, kSmoothing), 0);
  // The fill's own mask, a pixel wider each way: set where a region may not go.
  cv::Mat blocked(photo.rows + 2, photo.cols + 2, CV_8UC1, cv::Scalar(0));
  blocked(cv::Rect(1, 1, photo.cols, photo.rows)).setTo(1, kept);
  Regions regions{cv::Mat(photo.size(), CV_32S, cv::Scalar(0)), {cv::Rect()}};
  constexpr int kFilled = 2;
  const cv::Scalar step = cv::Scalar::all(kNeighbourStep);
  for (int y = 0; y < photo.rows; ++y) {
    const uchar* near = nearKept.ptr<uchar>(y);
    for (int x = 0; x < photo.cols; ++x) {
      if (!near[x] || blocked.at<uchar>(y + 1, x + 1)) continue;
      cv::Rect box;
      cv::floodFill(smooth, blocked, cv::Point(x, y), cv::Scalar(), &box, step, step,
                    4 | cv::FLOODFILL_MASK_ONLY | (kFilled << 8));
      cv::Mat filled = blocked(box + cv::Point(1, 1));
      const cv::Mat region = filled == kFilled;
      regions.labels(box).setTo(static_cast<int>(regions.boxes.size()), region);
      regions.boxes.push_back(box);
      filled.setTo(1, region);
    }
  }
  return regions;
}

// `region` (CV_8UC1) less its outline, the frame beyond it taken as `beyond` (0 or 255).
cv::Mat eroded(const cv::Mat& region, int beyond) {
  cv::Mat inner;
  cv::erode(region, inner, disc(1), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(beyond));
  return inner;
}

// `box` grown by `margin` pixels each way, within `size`.
cv::Rect widened(const cv::Rect& box, int margin, const cv::Size& size) {
  return (box - cv::Point(margin, margin) + cv::Size(2 * margin, 2 * margin)) &
         cv::Rect(cv::Point(), size);
}

// The regions of a size to be a part that lie against the subject without surrounding it, as
// masks over the whole photo, most closely joined first.
std::vector<cv::Mat> candidatesAround(const cv::Mat& photo, const cv::Mat& kept) {
  cv::Mat nearKept;
  cv::dilate(kept, nearKept, disc(kAgainst));
  const Regions regions = regionsAround(photo, kept, nearKept);
  const int keptCount = cv::countNonZero(kept);
  cv::Mat nearScene;
  cv::dilate(~kept, nearScene, disc(1));
  const cv::Mat keptEdge = kept & nearScene;
  const double keptEdgeCount = std::max(1, cv::countNonZero(keptEdge));
  std::vector<std::pair<double, int>> joinedRegions;  // how closely joined, which region
  for (int label = 1; label < static_cast<int>(regions.boxes.size()); ++label) {
    const cv::Rect around = widened(regions.boxes[label], kAgainst, kept.size());
    const cv::Mat region = regions.labels(around) == label;
    const int area = cv::countNonZero(region);
    if (area < kLeastPart * keptCount || area > kMostPart * keptCount) continue;
    // The frame's edge is no edge of the region where it lies against the subject: a part may
    // be cut off by it.
    const cv::Mat edge = region & ~eroded(region, 255);
    const int edgeCount = cv::countNonZero(edge);
    const int outlineCount = cv::countNonZero(region & ~eroded(region, 0));
    const double joined =
        cv::countNonZero(edge & nearKept(around)) / static_cast<double>(std::max(1, edgeCount));
    const double framed = (outlineCount - edgeCount) / static_cast<double>(outlineCount);
    cv::Mat reach;
    cv::dilate(region, reach, disc(kAgainst));
    const double surrounding = cv::countNonZero(keptEdge(around) & reach) / keptEdgeCount;
    if (joined >= kLeastJoined && joined <= kMostJoined && surrounding <= kMostSurrounding &&
        framed <= kMostFramed)
      joinedRegions.emplace_back(joined, label);
  }
  std::sort(joinedRegions.begin(), joinedRegions.end(), std::greater<>());
  std::vector<cv::Mat> candidates;
  for (const auto& [joined, label] : joinedRegions) candidates.push_back(regions.labels == label);
  return candidates;
}

// Whether the colours of `region` are unlike those of the scene left outside `aside` (the
// region, the subject and their own edges). False when too little of the scene is left to tell.
bool unlikeTheScene(const cv::Mat& photo, const cv::Mat& region, const cv::Mat& aside) {
  const cv::Mat scene = ~aside;
  if (cv::countNonZero(scene) < kLeastScene * static_cast<double>(scene.total())) return false;
  const std::vector<double> shares = ColourShares::spreadOf(photo, scene, kLevels);
  int unlike = 0;
  int area = 0;
  for (int y = 0; y < photo.rows; ++y) {
    const auto* colour = photo.ptr<cv::Vec3b>(y);
    const uchar* in = region.ptr<uchar>(y);
    for (int x = 0; x < photo.cols; ++x) {
      if (!in[x]) continue;
      ++area;
      if (shares[ColourShares::binOf(colour[x], kLevels)] < kMissing) ++unlike;
    }
  }
  return area > 0 && unlike >= kLeastUnlike * area;
}

// Whether `region` is a shadow cast on the scene beside it, outside `aside`: darker than it, of
// the same hue.
bool isShadow(const cv::Mat& photo, const cv::Mat& region, const cv::Mat& aside) {
  cv::Mat reach;
  cv::dilate(region, reach, disc(2 * kEdgeBand));
  const cv::Mat beside = reach & ~aside;
  if (cv::countNonZero(beside) == 0) return false;
  // Lifted off black, where a colour has no hue of its own: a black shadow on white paper is
  // of the paper's hue.
  const cv::Scalar own = cv::mean(photo, region) + cv::Scalar::all(kOffBlack);
  const cv::Scalar scene = cv::mean(photo, beside) + cv::Scalar::all(kOffBlack);
  const double ownSum = own[0] + own[1] + own[2];
  const double sceneSum = scene[0] + scene[1] + scene[2];
  if (ownSum > kShadowBrightness * sceneSum) return false;
  for (int channel = 0; channel < 3; ++channel) {
    if (std::abs(own[channel] / ownSum - scene[channel] / sceneSum) > kShadowHue) return false;
  }
  return true;
}

}  // namespace

void add(cv::Mat& opacity, const cv::Mat& photo) {
  cv::Mat subject = opacity >= kHalfOpaque;
  const int keptCount = cv::countNonZero(subject);
  if (keptCount == 0 || keptCount == static_cast<int>(subject.total())) return;
  // One at a time, each judged against the scene that is left: two regions that are all the
  // scene are each unlike the other, but the first part taken leaves too little to judge by.
  for (const cv::Mat& region : candidatesAround(photo, subject)) {
    cv::Mat aside;
    cv::dilate(region | subject, aside, disc(kEdgeBand));
    if (!unlikeTheScene(photo, region, aside) || isShadow(photo, region, aside)) continue;
    // The seam where the part meets the subject, too blurred to be of either, is closed too: a
    // sticker does not show a hairline gap across it.
    cv::Mat joined;
    cv::morphologyEx(subject | region, joined, cv::MORPH_CLOSE, disc(kAgainst));
    cv::Mat nearPart;
    cv::dilate(region, nearPart, disc(kAgainst));
    const cv::Mat part = region | (joined & nearPart);
    opacity.setTo(255, part);
    subject |= part;
  }
}

}  // namespace glimra::AttachedParts

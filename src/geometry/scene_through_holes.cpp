#include "geometry/scene_through_holes.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "geometry/colour_shares.h"
#include "geometry/disc.h"
#include "geometry/enclosed_regions.h"
#include "geometry/half_opaque.h"

namespace glimra::SceneThroughHoles {
namespace {

// Colours are told apart in this many levels a channel ...
constexpr int kLevels = 16;
// ... and their spread is compared in this many.
constexpr int kCoarseLevels = 8;
// The subject's rim, whose colours are surely its own, is this share of its extent deep ...
constexpr double kRimDepth = 0.05;
// ... and the scene around it reaches this share of its extent out from it.
constexpr double kSceneReach = 0.15;
// A pixel is coloured like the scene where its colour is this many times as common there as in
// the subject's rim.
constexpr double kSceneLike = 4;
// A region shows the scene through it when it holds at least this share of the subject, its
// colours are on average this many tens of times as common in the scene as in the rim (log10),
// and their spread matches the scene's at least this well (Bhattacharyya coefficient).
constexpr double kLeastRegion = 0.05;
constexpr double kLeastLogRatio = 1.5;
constexpr double kLeastLikeness = 0.75;

// How common each colour is in the scene, in the subject's rim and, coarser, in the scene near
// the subject.
struct Palettes {
  std::vector<double> scene;
  std::vector<double> rim;
  std::vector<double> near;
};

Palettes palettesOf(const cv::Mat& photo, const cv::Mat& opacity, const cv::Mat& kept) {
  const cv::Rect box = cv::boundingRect(kept);
  const int extent = std::max(box.width, box.height);
  cv::Mat core;
  cv::erode(kept, core, disc(std::max(2, static_cast<int>(kRimDepth * extent))));
  cv::Mat distance;
  cv::distanceTransform(~kept, distance, cv::DIST_L2, 3);
  const cv::Mat scene = opacity == 0;
  // What a hole shows is the scene near the subject, not somewhere else in the photo.
  return {ColourShares::spreadOf(photo, scene, kLevels),
          ColourShares::spreadOf(photo, kept & ~core, kLevels),
          ColourShares::of(photo, scene & (distance <= kSceneReach * extent), kCoarseLevels)};
}

constexpr double kTiny = 1e-6;

// The kept pixels coloured like the scene, joined into regions.
cv::Mat sceneLikePixels(const cv::Mat& photo, const cv::Mat& kept, const Palettes& palettes) {
  cv::Mat sceneLike(kept.size(), CV_8UC1, cv::Scalar(0));
  for (int y = 0; y < photo.rows; ++y) {
    const auto* colour = photo.ptr<cv::Vec3b>(y);
    const uchar* in = kept.ptr<uchar>(y);
    uchar* like = sceneLike.ptr<uchar>(y);
    for (int x = 0; x < photo.cols; ++x) {
      const int bin = ColourShares::binOf(colour[x], kLevels);
      const double inScene = palettes.scene[bin];
      like[x] = in[x] && inScene > kTiny && inScene > kSceneLike * palettes.rim[bin] ? 255 : 0;
    }
  }
  // Specks of the subject's texture that match the scene join no region; the texture of the
  // scene seen through a hole does not break one.
  cv::morphologyEx(sceneLike, sceneLike, cv::MORPH_OPEN, disc(1));
  cv::morphologyEx(sceneLike, sceneLike, cv::MORPH_CLOSE, disc(2));
  return sceneLike & kept;
}

// Of the scene-like regions, those the subject wholly encloses that show the scene through
// them, as a mask.
cv::Mat regionsShowingScene(const cv::Mat& photo, const cv::Mat& kept, const Palettes& palettes) {
  const double least = kLeastRegion * cv::countNonZero(kept);
  cv::Mat regions;
  const int count =
      cv::connectedComponents(sceneLikePixels(photo, kept, palettes), regions, 4, CV_32S);
  cv::Mat reachesOut;
  cv::dilate(~kept, reachesOut, disc(1));
  std::vector<bool> enclosed(static_cast<std::size_t>(count), true);
  std::vector<long> size(static_cast<std::size_t>(count), 0);
  std::vector<double> logRatio(static_cast<std::size_t>(count), 0);
  for (int y = 0; y < regions.rows; ++y) {
    const auto* region = regions.ptr<int>(y);
    const auto* colour = photo.ptr<cv::Vec3b>(y);
    const uchar* out = reachesOut.ptr<uchar>(y);
    for (int x = 0; x < regions.cols; ++x) {
      const int r = region[x];
      if (r == 0) continue;
      const bool atFrame = x == 0 || y == 0 || x == regions.cols - 1 || y == regions.rows - 1;
      if (out[x] || atFrame) enclosed[r] = false;
      const int bin = ColourShares::binOf(colour[x], kLevels);
      ++size[r];
      logRatio[r] += std::log10((palettes.scene[bin] + kTiny) / (palettes.rim[bin] + kTiny));
    }
  }
  cv::Mat showing(kept.size(), CV_8UC1, cv::Scalar(0));
  for (int r = 1; r < count; ++r) {
    if (!enclosed[r] || size[r] < least ||
        logRatio[r] < kLeastLogRatio * static_cast<double>(size[r]))
      continue;
    const cv::Mat region = regions == r;
    const std::vector<double> own = ColourShares::of(photo, region, kCoarseLevels);
    double likeness = 0;
    for (std::size_t bin = 0; bin < own.size(); ++bin)
      likeness += std::sqrt(own[bin] * palettes.near[bin]);
    if (likeness >= kLeastLikeness) showing.setTo(255, region);
  }
  return showing;
}

// Adds to `cleared` each speck it encloses smaller than `most` pixels (a pale blade of grass
// seen through a hole): anything larger would have been a region of its own.
void addSpecksInside(cv::Mat& cleared, double most) {
  cv::Mat specks;
  const int count = enclosedRegions(cleared, specks);
  std::vector<long> size(static_cast<std::size_t>(count) + 1, 0);
  for (int y = 0; y < specks.rows; ++y) {
    const auto* speck = specks.ptr<int>(y);
    for (int x = 0; x < specks.cols; ++x) ++size[speck[x]];
  }
  for (int y = 0; y < specks.rows; ++y) {
    const auto* speck = specks.ptr<int>(y);
    uchar* clear = cleared.ptr<uchar>(y);
    for (int x = 0; x < specks.cols; ++x) {
      if (speck[x] != 0 && size[speck[x]] < most) clear[x] = 255;
    }
  }
}

}  // namespace

void clear(cv::Mat& opacity, const cv::Mat& photo) {
  const cv::Mat kept = opacity >= kHalfOpaque;
  const int keptCount = cv::countNonZero(kept);
  if (keptCount == 0 || keptCount == static_cast<int>(kept.total())) return;
  cv::Mat cleared = regionsShowingScene(photo, kept, palettesOf(photo, opacity, kept));
  if (cv::countNonZero(cleared) == 0) return;
  addSpecksInside(cleared, kLeastRegion * keptCount);
  opacity.setTo(0, cleared);
}

}  // namespace glimra::SceneThroughHoles

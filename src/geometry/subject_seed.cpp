#include "geometry/subject_seed.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "geometry/subject_saliency.h"

namespace glimra::SubjectSeed {
namespace {

// The estimate marks its subject itself; its frame only has to anchor the background.
constexpr double kEstimateFrameShare = 0.01;
// Without an estimate the frame is what the background is learned from: wide enough to
// hold the background's colours, narrow enough to cut little off a subject at the edge.
constexpr double kImageFrameShare = 0.04;

int frameWidth(const cv::Mat& labels, double share) {
  return std::max(1, static_cast<int>(std::lround(std::min(labels.cols, labels.rows) * share)));
}

void setFrame(cv::Mat& labels, int frame, uchar label) {
  labels.rowRange(0, frame).setTo(label);
  labels.rowRange(labels.rows - frame, labels.rows).setTo(label);
  labels.colRange(0, frame).setTo(label);
  labels.colRange(labels.cols - frame, labels.cols).setTo(label);
}

// Colours are compared coarsely, kColourLevels to a channel, as shares of a region's pixels.
constexpr int kColourLevels = 8;
// How far beyond the split between background and subject a frame pixel must stand apart
// from the sides to be taken for a subject running off the photo.
constexpr double kSalientMargin = 1.5;
// Each side is judged in this many stretches, so a subject running off part of an edge
// frees only that part.
constexpr int kStretchesPerSide = 8;

using ColourShares = std::vector<double>;

int colourBin(const cv::Vec3b& pixel) {
  const auto level = [](uchar value) { return value * kColourLevels / 256; };
  return (level(pixel[0]) * kColourLevels + level(pixel[1])) * kColourLevels + level(pixel[2]);
}

// The share of the pixels of `bgr` under `mask` (0/255) in each colour bin.
ColourShares coloursOf(const cv::Mat& bgr, const cv::Mat& mask) {
  ColourShares shares(kColourLevels * kColourLevels * kColourLevels, 0.0);
  double count = 0;
  for (int y = 0; y < bgr.rows; ++y) {
    const auto* row = bgr.ptr<cv::Vec3b>(y);
    const uchar* inside = mask.ptr<uchar>(y);
    for (int x = 0; x < bgr.cols; ++x) {
      if (!inside[x]) continue;
      shares[static_cast<std::size_t>(colourBin(row[x]))] += 1;
      count += 1;
    }
  }
  if (count > 0) {
    for (double& share : shares) share /= count;
  }
  return shares;
}

// The middle two fifths of the photo each way, where the subject is.
cv::Mat centreOf(cv::Size size) {
  cv::Mat mask(size, CV_8UC1, cv::Scalar(0));
  mask(cv::Rect(size.width * 3 / 10, size.height * 3 / 10, size.width * 4 / 10,
                size.height * 4 / 10))
      .setTo(255);
  return mask;
}

// The frame of the left, right and bottom sides, cut into stretches.
std::vector<cv::Rect> sideStretches(cv::Size size, int frame) {
  std::vector<cv::Rect> stretches;
  for (int i = 0; i < kStretchesPerSide; ++i) {
    const int left = size.width * i / kStretchesPerSide;
    const int right = size.width * (i + 1) / kStretchesPerSide;
    const int top = size.height * i / kStretchesPerSide;
    const int bottom = size.height * (i + 1) / kStretchesPerSide;
    stretches.emplace_back(left, size.height - frame, right - left, frame);
    stretches.emplace_back(0, top, frame, bottom - top);
    stretches.emplace_back(size.width - frame, top, frame, bottom - top);
  }
  return stretches;
}

// Whether most pixels of `stretch` have colours more common in the centre than in the frame.
bool looksLikeSubject(const cv::Mat& stretch, const ColourShares& centre,
                      const ColourShares& border) {
  int alike = 0;
  for (int y = 0; y < stretch.rows; ++y) {
    const auto* row = stretch.ptr<cv::Vec3b>(y);
    for (int x = 0; x < stretch.cols; ++x) {
      const auto bin = static_cast<std::size_t>(colourBin(row[x]));
      if (centre[bin] > border[bin]) ++alike;
    }
  }
  return 2 * alike > stretch.rows * stretch.cols;
}

// Pixels that stand apart from the photo's sides well beyond the split between the photo's
// two kinds of pixel: a subject running off one side, never a background's own patch. None
// on a plain photo.
cv::Mat salientPixels(const cv::Mat& bgr) {
  cv::Mat saliency;
  SubjectSaliency::of(bgr).convertTo(saliency, CV_8U, 255);
  cv::Mat split;
  const double threshold = cv::threshold(saliency, split, 0, 255, cv::THRESH_OTSU);
  return saliency > kSalientMargin * threshold;
}

}  // namespace

cv::Mat fromEstimate(const QImage& estimate) {
  cv::Mat labels(estimate.height(), estimate.width(), CV_8UC1, cv::Scalar(cv::GC_PR_BGD));
  for (int y = 0; y < estimate.height(); ++y) {
    const uchar* row = estimate.constScanLine(y);
    auto* out = labels.ptr<uchar>(y);
    for (int x = 0; x < estimate.width(); ++x) {
      if (row[x] != 0) out[x] = cv::GC_PR_FGD;
    }
  }
  setFrame(labels, frameWidth(labels, kEstimateFrameShare), cv::GC_BGD);
  return labels;
}

cv::Mat fromImage(const cv::Mat& bgr) {
  cv::Mat labels(bgr.size(), CV_8UC1, cv::Scalar(cv::GC_PR_FGD));
  const int frame = frameWidth(labels, kImageFrameShare);
  setFrame(labels, frame, cv::GC_BGD);
  const ColourShares centre = coloursOf(bgr, centreOf(bgr.size()));
  const ColourShares border = coloursOf(bgr, labels == cv::GC_BGD);
  for (const cv::Rect& stretch : sideStretches(bgr.size(), frame)) {
    if (looksLikeSubject(bgr(stretch), centre, border)) labels(stretch).setTo(cv::GC_PR_FGD);
  }
  // The background is learned from what stays of the frame: most of it must stay.
  const cv::Mat frameLeft = labels == cv::GC_BGD;
  const cv::Mat released = frameLeft & salientPixels(bgr);
  if (2 * cv::countNonZero(released) < cv::countNonZero(frameLeft))
    labels.setTo(cv::GC_PR_FGD, released);
  return labels;
}

void releaseFrame(cv::Mat& labels) {
  const int frame = frameWidth(labels, kImageFrameShare);
  const int right = labels.cols - 1 - frame;
  const int bottom = labels.rows - 1 - frame;
  const auto isForeground = [](uchar label) {
    return label == cv::GC_FGD || label == cv::GC_PR_FGD;
  };
  for (int y = 0; y < labels.rows; ++y) {
    const bool rowInFrame = y < frame || y > bottom;
    const auto* nearestRow = labels.ptr<uchar>(std::clamp(y, frame, bottom));
    auto* row = labels.ptr<uchar>(y);
    for (int x = 0; x < labels.cols; ++x) {
      if (!rowInFrame && x >= frame && x <= right) continue;
      if (isForeground(nearestRow[std::clamp(x, frame, right)])) row[x] = cv::GC_PR_FGD;
    }
  }
}

}  // namespace glimra::SubjectSeed

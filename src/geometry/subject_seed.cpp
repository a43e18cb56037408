#include "geometry/subject_seed.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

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

cv::Mat fromImage(cv::Size size) {
  cv::Mat labels(size, CV_8UC1, cv::Scalar(cv::GC_PR_FGD));
  setFrame(labels, frameWidth(labels, kImageFrameShare), cv::GC_BGD);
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

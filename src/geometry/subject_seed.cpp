/*
 * Turns a mask into GrabCut labels: nonzero bytes become probable foreground, and a border of sure
 * background goes over the result.
 */
#include "geometry/subject_seed.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace glimra::SubjectSeed {
namespace {

// The estimate marks its subject itself; its frame only has to anchor the background.
constexpr double kFrameShare = 0.01;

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
  // A 600 by 400 mask gets a frame of 4 pixels; at 40 pixels the share rounds to 0, so the minimum
  // of 1 applies.
  const int frame =
      std::max(1, static_cast<int>(std::lround(std::min(labels.cols, labels.rows) * kFrameShare)));
  // Written last, so it overrides the estimate where that reaches the edge.
  setFrame(labels, frame, cv::GC_BGD);
  return labels;
}

}  // namespace glimra::SubjectSeed

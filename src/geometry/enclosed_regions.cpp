#include "geometry/enclosed_regions.h"

#include <opencv2/imgproc.hpp>

namespace glimra {

int enclosedRegions(const cv::Mat& kept, cv::Mat& labels) {
  cv::Mat open;
  cv::copyMakeBorder(~kept, open, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(255));
  cv::Mat padded;
  const int count = cv::connectedComponents(open, padded, 4, CV_32S);
  const int outside = padded.at<int>(0, 0);
  labels = padded(cv::Rect(1, 1, kept.cols, kept.rows)).clone();
  // The outside takes the last label's place, so the regions run from 1 without a gap.
  labels.setTo(0, labels == outside);
  if (outside != count - 1) labels.setTo(outside, labels == count - 1);
  return count - 2;
}

}  // namespace glimra

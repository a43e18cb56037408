#pragma once

#include <opencv2/imgproc.hpp>

namespace glimra {

// A round structuring element for OpenCV's morphology: a disc of `radius` pixels about its
// centre pixel.
inline cv::Mat disc(int radius) {
  return cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * radius + 1, 2 * radius + 1});
}

}  // namespace glimra

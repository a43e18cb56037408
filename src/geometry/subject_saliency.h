#pragma once

#include <opencv2/core.hpp>

namespace glimra::SubjectSaliency {

// How far each pixel of a photo (BGR, 8 bits a channel) stands apart from the photo's
// sides, 0 to 1 (CV_32FC1, the photo's size; 1 for the pixel that stands apart most).
//
// A pixel's distance to a side is the least spread of colour met on any path from the side
// to it: a background reaches the side through pixels like itself, a subject only across
// its own outline. A subject may run off one side, so the distance to the second-nearest
// side counts.
cv::Mat of(const cv::Mat& bgr);

}  // namespace glimra::SubjectSaliency

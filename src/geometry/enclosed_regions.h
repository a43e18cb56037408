#pragma once

#include <opencv2/core.hpp>

namespace glimra {

// The regions not in `kept` (CV_8UC1, set where kept) that it wholly encloses: not reached
// from the frame's edge through pixels that are not kept, four ways (a diagonal step through an
// outline is no way out). Labels them from 1 in `labels` (CV_32S, 0 outside them and on
// `kept`) and returns how many there are.
int enclosedRegions(const cv::Mat& kept, cv::Mat& labels);

}  // namespace glimra

#pragma once

#include <opencv2/core.hpp>

namespace glimra::SceneThroughHoles {

// Clears each region the kept subject wholly encloses that shows the scene through it: the
// network can be sure the hole of a ring or a wreath is part of the subject, but its colours
// are those of the scene just around the subject and unlike the subject's own rim. `opacity`
// (CV_8UC1, 0 where the scene is) is at the size of `photo` (CV_8UC3, BGR).
void clear(cv::Mat& opacity, const cv::Mat& photo);

}  // namespace glimra::SceneThroughHoles

#pragma once

#include <opencv2/core.hpp>

namespace glimra::AttachedParts {

// Adds to the kept subject each part of it the network dropped: a region of one smoothly
// changing colour that lies against the subject along much of its own edge without surrounding
// it, coloured as nothing else in the scene is (the back of a folder behind its front, the half
// of a board the network cut off along a diagonal), and neither a shadow the subject casts nor
// the backdrop running up to the frame. `opacity` (CV_8UC1, at least half opaque
// where kept) is at the size of `photo` (CV_8UC3, BGR).
void add(cv::Mat& opacity, const cv::Mat& photo);

}  // namespace glimra::AttachedParts

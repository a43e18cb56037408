#pragma once

#include <opencv2/core.hpp>
#include <vector>

// How common each colour is in a part of a photo, told apart in `levels` levels a channel.
namespace glimra::ColourShares {

// The bin of `colour` (BGR), numbered blue first.
int binOf(const cv::Vec3b& colour, int levels);

// How often each colour occurs in `photo` (CV_8UC3) where `where` is set, as shares of the
// whole, in the order `binOf` numbers them.
std::vector<double> of(const cv::Mat& photo, const cv::Mat& where, int levels);

// The same, each colour spread over the neighbouring levels: a colour a level off is the same
// colour in another light.
std::vector<double> spreadOf(const cv::Mat& photo, const cv::Mat& where, int levels);

}  // namespace glimra::ColourShares

#include "geometry/subject_saliency.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace glimra {
namespace {

// A background that changes across the photo (light to dark, as a wall under a lamp) with a
// red disc on it, whole or running off the left side.
cv::Mat photoWithDisc(cv::Point centre) {
  cv::Mat photo(120, 160, CV_8UC3);
  for (int x = 0; x < photo.cols; ++x) {
    const auto level = static_cast<uchar>(200 - x);
    photo.col(x).setTo(cv::Scalar(level, level, level));
  }
  cv::circle(photo, centre, 30, cv::Scalar(40, 40, 220), cv::FILLED);
  return photo;
}

// The disc stands apart from every pixel of the background, even where it reaches a side:
// the background reaches the sides through its own gradual shades, the disc only across its
// outline.
TEST(SubjectSaliencyTest, SetsTheSubjectApartFromItsBackground) {
  const struct {
    const char* name;
    cv::Point centre;
  } cases[] = {{"inside", {80, 60}}, {"off the left side", {10, 60}}};
  for (const auto& example : cases) {
    SCOPED_TRACE(example.name);
    const cv::Mat photo = photoWithDisc(example.centre);
    const cv::Mat saliency = SubjectSaliency::of(photo);
    ASSERT_EQ(saliency.size(), photo.size());
    cv::Mat disc(photo.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(disc, example.centre, 28, cv::Scalar(255), cv::FILLED);
    cv::Mat background(photo.size(), CV_8UC1, cv::Scalar(255));
    cv::circle(background, example.centre, 33, cv::Scalar(0), cv::FILLED);
    double leastOnDisc = 0;
    double mostOnBackground = 0;
    cv::minMaxLoc(saliency, &leastOnDisc, nullptr, nullptr, nullptr, disc);
    cv::minMaxLoc(saliency, nullptr, &mostOnBackground, nullptr, nullptr, background);
    EXPECT_GT(leastOnDisc, 0.5);
    EXPECT_LT(mostOnBackground, 0.1);
  }
}

// A plain photo has nothing to set apart, and nothing is divided by zero.
TEST(SubjectSaliencyTest, FindsNothingOnAPlainPhoto) {
  const cv::Mat saliency = SubjectSaliency::of(cv::Mat(40, 60, CV_8UC3, cv::Scalar(90, 120, 30)));
  EXPECT_EQ(cv::countNonZero(saliency), 0);
}

}  // namespace
}  // namespace glimra

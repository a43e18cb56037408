#include <gtest/gtest.h>
#include <QImage>
#include <opencv2/core.hpp>

#include "geometry/subject_segmenter.h"

namespace glimra {
namespace {

// A cup on a wooden table, from python3-skimage, as the segmenter takes it.
cv::Mat coffee() {
  QImage photo("/usr/lib/python3/dist-packages/skimage/data/coffee.png");
  photo = photo.convertToFormat(QImage::Format_BGR888);
  return cv::Mat(photo.height(), photo.width(), CV_8UC3, photo.bits(),
                 static_cast<std::size_t>(photo.bytesPerLine()))
      .clone();
}

// The network is freed between runs of Remove Background and read again for the next photo,
// which gets the same answer.
TEST(SubjectSegmenterTest, ReadsItsNetworkAgainAfterFreeingIt) {
  const cv::Mat photo = coffee();
  ASSERT_FALSE(photo.empty()) << "tools/setup installs python3-skimage";
  SubjectSegmenter segmenter;
  const cv::Mat first = segmenter.subjectShare(photo);
  ASSERT_EQ(first.size(), photo.size());
  EXPECT_GT(first.at<float>(127, 290), 0.9f);  // the coffee in the cup
  EXPECT_LT(first.at<float>(40, 560), 0.1f);   // the table
  segmenter.release();
  const cv::Mat again = segmenter.subjectShare(photo);
  EXPECT_EQ(cv::norm(first, again, cv::NORM_INF), 0);
}

}  // namespace
}  // namespace glimra

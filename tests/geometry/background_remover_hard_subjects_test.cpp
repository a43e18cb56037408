#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <opencv2/imgproc.hpp>

#include "geometry/background_remover.h"
#include "support/subject_composites.h"

namespace glimra {
namespace {

constexpr double kGoodOverlap = 0.85;
// Photos of each kind of the second series; the kinds take turns by index.
constexpr int kKinds = 4;
constexpr int kPerKind = 10;

// The network's own answer for `photo`, taken as subject where it is more sure than not.
QImage networkCut(const QImage& photo) {
  const QImage rgb = photo.convertToFormat(QImage::Format_RGB888);
  const cv::Mat source(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       static_cast<std::size_t>(rgb.bytesPerLine()));
  cv::Mat bgr;
  cv::cvtColor(source, bgr, cv::COLOR_RGB2BGR);
  const cv::Mat share = testing::sharedSubjectSegmenter()->subjectShare(bgr);
  QImage cut(photo.size(), QImage::Format_ARGB32);
  for (int y = 0; y < cut.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(cut.scanLine(y));
    for (int x = 0; x < cut.width(); ++x)
      row[x] = share.at<float>(y, x) >= 0.5f ? qRgba(0, 0, 0, 255) : 0;
  }
  return cut;
}

// A drawing's light fills, a subject of one to three percent of the photo, a cluttered still
// life and a close-up filling the frame: no subject the network itself found well may be
// refused, and eight of each kind's ten cut-outs must match the known subject. (Where the rest
// fail the network's own answer is wrong: a close-up's plate left out, a see-through part of a
// still life taken for the scene, a small subject's coarse outline taking in the scene around
// it.) The cut-outs are left beside the build for a person to look at.
class BackgroundRemoverHardSubjectsTest : public ::testing::TestWithParam<int> {};

TEST_P(BackgroundRemoverHardSubjectsTest,
       CutsOutEightOfEachKindAndRefusesNoSubjectTheNetworkFound) {
  if (testing::runsOnStandInSubjectNetwork()) GTEST_SKIP() << "judges the real network";
  const QString pictures = QString(GLIMRA_REMOVE_BACKGROUND_PICTURES) + "/hard";
  QDir().mkpath(pictures);
  int good = 0;
  for (int turn = 0; turn < kPerKind; ++turn) {
    const int index = GetParam() + kKinds * turn;
    const testing::SubjectComposite composite = testing::hardComposite(index);
    ASSERT_FALSE(composite.photo.isNull())
        << "tools/setup installs python3-skimage and the icon themes";
    composite.photo.save(QStringLiteral("%1/%2-photo.png").arg(pictures).arg(index));
    try {
      const QImage cut =
          BackgroundRemover::maskedImage(composite.photo, *testing::sharedSubjectSegmenter());
      cut.save(QStringLiteral("%1/%2-cut.png").arg(pictures).arg(index));
      const double overlap = testing::intersectionOverUnion(cut, composite.truth);
      good += overlap >= kGoodOverlap;
      std::printf("%-40s IoU %.3f\n", qPrintable(composite.name), overlap);
    } catch (const BackgroundRemover::Failure& failure) {
      const double network =
          testing::intersectionOverUnion(networkCut(composite.photo), composite.truth);
      std::printf("%-40s refused (%s); the network's own IoU %.3f\n", qPrintable(composite.name),
                  failure.what(), network);
      EXPECT_LT(network, kGoodOverlap) << composite.name.toStdString() << ": " << failure.what();
    }
  }
  EXPECT_GE(good, kPerKind - 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BackgroundRemoverHardSubjectsTest, ::testing::Range(0, kKinds));

}  // namespace
}  // namespace glimra

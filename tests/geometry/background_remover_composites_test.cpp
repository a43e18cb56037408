#include <gtest/gtest.h>
#include <vector>

#include "geometry/background_remover.h"
#include "support/subject_composites.h"

namespace glimra {
namespace {

// Artwork with a known outline laid with its shadow on real photographs: the cut-out must
// cover the artwork and little else on most of them. The segmenter misreads some artwork (a
// screen's dark glass taken for background), so single composites may fail; the median and the
// lowest quarter may not.
TEST(BackgroundRemoverCompositesTest, KeepsTheKnownSubjectOfMostComposites) {
  if (testing::runsOnStandInSubjectNetwork()) GTEST_SKIP() << "judges the real network";
  std::vector<double> overlaps;
  for (int index = 0; index < 24; ++index) {
    const testing::SubjectComposite composite = testing::subjectComposite(index);
    ASSERT_FALSE(composite.photo.isNull())
        << "tools/setup installs python3-skimage and the icon themes";
    try {
      const QImage cut =
          BackgroundRemover::maskedImage(composite.photo, *testing::sharedSubjectSegmenter());
      ASSERT_EQ(cut.size(), composite.photo.size()) << composite.name.toStdString();
      overlaps.push_back(testing::intersectionOverUnion(cut, composite.truth));
    } catch (const BackgroundRemover::Failure&) {
      overlaps.push_back(0);
    }
  }
  EXPECT_GE(testing::percentile(overlaps, 0.5), 0.95);
  EXPECT_GE(testing::percentile(overlaps, 0.25), 0.85);
}

}  // namespace
}  // namespace glimra

#include <gtest/gtest.h>

#include "geometry/background_remover.h"
#include "support/subject_composites.h"

namespace glimra {
namespace {

// Artwork with a known outline laid with its shadow on real photographs: the cut-out covers
// the artwork and little else, the shadow and the scene cleared. A few composites of the
// series, each of a kind the network finds well: photographed and drawn artwork, running off
// an edge or lying inside, on a lattice (brick), grass, gravel, the moon, a stained tissue and
// a starfield. How well the whole series is cut out is measured by tools/bench.
TEST(BackgroundRemoverCompositesTest, CutsKnownSubjectsOutAlongTheirOutline) {
  if (testing::runsOnStandInSubjectNetwork()) GTEST_SKIP() << "judges the real network";
  for (const int index : {1, 2, 7, 10, 16, 17}) {
    const testing::SubjectComposite composite = testing::subjectComposite(index);
    ASSERT_FALSE(composite.photo.isNull())
        << "tools/setup installs python3-skimage and the icon themes";
    SCOPED_TRACE(composite.name.toStdString());
    try {
      const QImage cut =
          BackgroundRemover::maskedImage(composite.photo, *testing::sharedSubjectSegmenter());
      ASSERT_EQ(cut.size(), composite.photo.size());
      EXPECT_GE(testing::intersectionOverUnion(cut, composite.truth), 0.9);
    } catch (const BackgroundRemover::Failure& failure) {
      ADD_FAILURE() << "refused: " << failure.what();
    }
  }
}

}  // namespace
}  // namespace glimra

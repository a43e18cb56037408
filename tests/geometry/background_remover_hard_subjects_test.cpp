#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <cstdio>

#include "geometry/background_remover.h"
#include "support/subject_composites.h"

namespace glimra {
namespace {

// Two of each kind of the second series, which the network finds well: a ring whose hole
// shows the scene and a white figure on a smooth blend (light drawings), two subjects of one to
// three percent of the photo, still lifes of five and four objects, and two close-ups filling
// the frame (a folder, a web camera). Each is cut out along its known outline, none refused:
// the hole cleared, the light fills, the small subjects, every object of a still life and the
// whole of each close-up kept. How well each kind of the whole series is cut out
// is measured by tools/bench. The cut-outs are left beside the build for a person to look at.
TEST(BackgroundRemoverHardSubjectsTest, CutsOutEachKindAndRefusesNone) {
  if (testing::runsOnStandInSubjectNetwork()) GTEST_SKIP() << "judges the real network";
  const QString pictures = QString(GLIMRA_REMOVE_BACKGROUND_PICTURES) + "/hard";
  QDir().mkpath(pictures);
  for (const int index : {8, 24, 1, 37, 6, 14, 7, 15}) {
    const testing::SubjectComposite composite = testing::hardComposite(index);
    ASSERT_FALSE(composite.photo.isNull())
        << "tools/setup installs python3-skimage and the icon themes";
    SCOPED_TRACE(composite.name.toStdString());
    composite.photo.save(QStringLiteral("%1/%2-photo.png").arg(pictures).arg(index));
    try {
      const QImage cut =
          BackgroundRemover::maskedImage(composite.photo, *testing::sharedSubjectSegmenter());
      cut.save(QStringLiteral("%1/%2-cut.png").arg(pictures).arg(index));
      const double overlap = testing::intersectionOverUnion(cut, composite.truth);
      std::printf("%-40s IoU %.3f\n", qPrintable(composite.name), overlap);
      EXPECT_GE(overlap, 0.85);
    } catch (const BackgroundRemover::Failure& failure) {
      ADD_FAILURE() << "refused: " << failure.what();
    }
  }
}

}  // namespace
}  // namespace glimra

#pragma once

#include <QImage>
#include <opencv2/core.hpp>

namespace glimra::SubjectSeed {

// Starting labels for the foreground segmenter (cv::GC_BGD, GC_PR_BGD, GC_PR_FGD), one byte
// a pixel at the size of the working image, from the image's own foreground estimate (a
// Format_Grayscale8 mask): the estimate as probable foreground, the rest probable background,
// a thin frame sure background.
cv::Mat fromEstimate(const QImage& estimate);

}  // namespace glimra::SubjectSeed

#pragma once

#include <QImage>
#include <opencv2/core.hpp>

namespace glimra::SubjectSeed {

// Starting labels for the foreground segmenter (cv::GC_BGD, GC_PR_BGD, GC_PR_FGD), one byte
// a pixel at the size of the working image.

// From the image's own foreground estimate (a Format_Grayscale8 mask): the estimate as
// probable foreground, the rest probable background, a thin frame sure background.
cv::Mat fromEstimate(const QImage& estimate);

// For a photo (BGR, 8 bits a channel) whose border is no plain background: a frame from
// which the segmenter learns the background's colours, around a centred rectangle of probable
// foreground, in which it finds the subject. The frame is sure background except where a
// stretch of the left, right or bottom edge has the colours of the photo's centre more than
// those of the rest of the frame, or where a frame pixel stands far apart from the photo's
// sides (SubjectSaliency): there the subject runs off the edge, and those pixels are probable
// foreground.
cv::Mat fromImage(const cv::Mat& bgr);

// After segmenting with `fromImage`'s labels: a subject cut by the frame may reach on to the
// image's edge. Frame pixels whose nearest pixel inside the frame is foreground become
// probable foreground, so that one more pass decides them by colour; the rest of the frame
// stays sure background.
void releaseFrame(cv::Mat& labels);

}  // namespace glimra::SubjectSeed

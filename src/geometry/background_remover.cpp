#include "geometry/background_remover.h"

#include <QThreadPool>
#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "geometry/auto_tracer.h"
#include "geometry/background_filler.h"
#include "platform/worker_pool.h"

namespace glimra {
namespace {

// Segmentation cost grows with the pixels; subjects are found on a copy no larger than this.
constexpr int kWorkingSide = 768;
constexpr int kIterations = 5;
// How opaque a pixel must be to count as foreground in the seed.
constexpr float kSeedThreshold = 0.2f;

const char* failureText(BackgroundRemover::Failure::Kind kind) {
  switch (kind) {
    case BackgroundRemover::Failure::Kind::loadFailed:
      return "Could not read the source image.";
    case BackgroundRemover::Failure::Kind::noForeground:
      return "No foreground subject was detected.";
    case BackgroundRemover::Failure::Kind::maskFailed:
      return "Failed to generate the foreground mask.";
    case BackgroundRemover::Failure::Kind::writeFailed:
      return "Could not write the processed image.";
  }
  return "";
}

// The seed: the image's own foreground estimate as probable foreground, everything else
// probable background, and a frame of sure background along the border. An image whose
// estimate finds no subject has none to cut out.
cv::Mat seedMask(const QImage& working, const QImage& estimate) {
  cv::Mat mask(working.height(), working.width(), CV_8UC1, cv::Scalar(cv::GC_PR_BGD));
  for (int y = 0; y < working.height(); ++y) {
    const uchar* row = estimate.constScanLine(y);
    for (int x = 0; x < working.width(); ++x) {
      if (row[x] != 0) mask.at<uchar>(y, x) = cv::GC_PR_FGD;
    }
  }
  const int frame = std::max(1, std::min(working.width(), working.height()) / 100);
  mask.rowRange(0, frame).setTo(cv::GC_BGD);
  mask.rowRange(working.height() - frame, working.height()).setTo(cv::GC_BGD);
  mask.colRange(0, frame).setTo(cv::GC_BGD);
  mask.colRange(working.width() - frame, working.width()).setTo(cv::GC_BGD);
  return mask;
}

}  // namespace

BackgroundRemover::Failure::Failure(Kind kind)
    : std::runtime_error(failureText(kind)), kind_(kind) {}

QImage BackgroundRemover::maskedImage(const QImage& image) {
  if (image.width() < 4 || image.height() < 4) throw Failure(Failure::Kind::noForeground);
  const double scale =
      std::min(1.0, static_cast<double>(kWorkingSide) / std::max(image.width(), image.height()));
  const QImage working = image
                             .scaled(std::max(4, static_cast<int>(image.width() * scale)),
                                     std::max(4, static_cast<int>(image.height() * scale)),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
  const auto estimate = AutoTracer::foregroundMask(working, kSeedThreshold);
  if (!estimate) throw Failure(Failure::Kind::noForeground);
  cv::Mat subject;
  try {
    const cv::Mat rgb(working.height(), working.width(), CV_8UC3,
                      const_cast<uchar*>(working.constBits()),
                      static_cast<std::size_t>(working.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    cv::Mat mask = seedMask(working, *estimate);
    cv::Mat background, foreground;
    cv::grabCut(bgr, mask, cv::Rect(), background, foreground, kIterations, cv::GC_INIT_WITH_MASK);
    subject = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
  } catch (const cv::Exception&) {
    throw Failure(Failure::Kind::maskFailed);
  }
  if (cv::countNonZero(subject) == 0) throw Failure(Failure::Kind::noForeground);

  // The mask found at the working size is applied at the image's own size, softly.
  cv::Mat full;
  cv::resize(subject, full, cv::Size(image.width(), image.height()), 0, 0, cv::INTER_LINEAR);
  QImage result = image.convertToFormat(QImage::Format_RGBA8888);
  for (int y = 0; y < result.height(); ++y) {
    uchar* pixel = result.scanLine(y);
    const uchar* alpha = full.ptr<uchar>(y);
    for (int x = 0; x < result.width(); ++x, pixel += 4)
      pixel[3] = static_cast<uchar>(pixel[3] * alpha[x] / 255);
  }
  return result;
}

QCoro::Task<void> BackgroundRemover::removeBackground(QString source, QString output) {
  co_await runOn(*QThreadPool::globalInstance(), [source, output] {
    const auto image = AutoTracer::loadImage(source);
    if (!image) throw Failure(Failure::Kind::loadFailed);
    if (!writePNGFile(maskedImage(*image), output)) throw Failure(Failure::Kind::writeFailed);
  });
}

}  // namespace glimra

#include "geometry/background_remover.h"

#include <QFile>
#include <QFuture>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <utility>

#include "geometry/auto_tracer.h"
#include "geometry/background_filler.h"
#include "geometry/disc.h"
#include "geometry/half_opaque.h"
#include "geometry/photo_subject.h"
#include "geometry/subject_seed.h"
#include "model/jpeg_stream.h"
#include "platform/app_pools.h"
#include "platform/worker_pool.h"

namespace glimra {
namespace {

// Segmentation cost grows with the pixels; artwork is found on a copy no larger than this.
constexpr int kWorkingSide = 256;
// ... and its outline is settled again on a copy no larger than this, in a band around the
// outline found at the working size.
constexpr int kOutlineSide = 512;
// The subjects of a photo are found on a copy no larger than this, a little finer than the
// segmenter looks.
constexpr int kPhotoSide = 1024;
constexpr int kOutlineBand = 3;
constexpr int kOutlineIterations = 2;
constexpr int kIterations = 10;
constexpr std::uint64_t kSegmenterSeed = 0x5eed;
// Artwork made on a computer lies on a flat colour: its edge varies by no more than this (the
// root mean square of the levels, on the working copy). A photographed surface that looks plain
// (a wall, sand, the moon) varies more, and its subjects are the network's to tell from it.
constexpr int kFlatBorderSpread = 6;
// How opaque a pixel must be to count as foreground in the seed.
constexpr float kSeedThreshold = 0.2f;
// An image longer than this many times its width (or the other way round) is a strip: shrunk
// to the side the subjects are found at it is a few pixels across, and the segmenter, which
// takes a square, would read it stretched into a blur.
constexpr int kLongestStrip = 16;
// A subject found to cover more than this of the photo is the background misread.
constexpr double kMaximumSubjectShare = 0.95;
// Less than this of artwork on a plain background is specks the colour segmentation left, not
// a subject. (A photo's subjects are judged by the segmenter's sureness instead, however small.)
constexpr double kMinimumArtworkShare = 0.03;

// Thrown on the worker when the caller has cancelled: the work ends at once, writing nothing.
struct Stopped {};

void stopIfCancelled(const CancelToken& cancel) {
  if (cancel.isCancelled()) throw Stopped();
}

const char* failureText(BackgroundRemover::Failure::Kind kind) {
  switch (kind) {
    case BackgroundRemover::Failure::Kind::loadFailed:
      return "Could not read the source image.";
    case BackgroundRemover::Failure::Kind::tooSmall:
      return "The image is too small.";
    case BackgroundRemover::Failure::Kind::noForeground:
      return "No foreground subject was detected.";
    case BackgroundRemover::Failure::Kind::maskFailed:
      return "Failed to generate the foreground mask.";
    case BackgroundRemover::Failure::Kind::writeFailed:
      return "Could not write the processed image.";
  }
  return "";
}

bool isCutOffJPEGFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return false;
  const uchar* bytes = file.map(0, file.size());
  return bytes != nullptr && isCutOffJPEG({bytes, static_cast<std::size_t>(file.size())});
}

// The photo decoded in full; none when it cannot be, or when it is a JPEG cut off in copying,
// which decodes with grey where the rest was: no subject is to be found in what is not there.
std::optional<QImage> loadWholeImage(const QString& path) {
  if (isCutOffJPEGFile(path)) return std::nullopt;
  return AutoTracer::loadImage(path);
}

// `image` shrunk by area averaging to at most `side` pixels on its longer side.
cv::Mat shrunk(const cv::Mat& image, int side) {
  const double scale = std::min(1.0, static_cast<double>(side) / std::max(image.cols, image.rows));
  cv::Mat small;
  cv::resize(image, small,
             cv::Size(std::max(4, static_cast<int>(std::lround(image.cols * scale))),
                      std::max(4, static_cast<int>(std::lround(image.rows * scale)))),
             0, 0, cv::INTER_AREA);
  return small;
}

// The photo as BGR at the two sizes it is segmented at, each shrunk from the photo itself.
struct SegmentedCopies {
  cv::Mat working;  // at most kWorkingSide: where the subject is found
  cv::Mat outline;  // at most kOutlineSide: where its outline is settled
  cv::Mat photo;    // at most kPhotoSide: where the subjects of a photo are found
};

SegmentedCopies segmentedCopies(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const cv::Mat source(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       static_cast<std::size_t>(rgb.bytesPerLine()));
  // One pass over the whole photo; the smaller copies are shrunk from the first.
  SegmentedCopies copies;
  cv::cvtColor(shrunk(source, kPhotoSide), copies.photo, cv::COLOR_RGB2BGR);
  copies.outline = shrunk(copies.photo, kOutlineSide);
  copies.working = shrunk(copies.outline, kWorkingSide);
  return copies;
}

QImage asQImage(const cv::Mat& bgr) {
  cv::Mat rgb;
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  return QImage(rgb.data, rgb.cols, rgb.rows, static_cast<qsizetype>(rgb.step),
                QImage::Format_RGB888)
      .copy();
}

cv::Mat foregroundOf(const cv::Mat& labels) {
  return (labels == cv::GC_FGD) | (labels == cv::GC_PR_FGD);
}

// Nothing when the subjects are too small a share of the artwork to be more than specks.
cv::Mat withoutFragments(cv::Mat subject) {
  if (cv::countNonZero(subject >= kHalfOpaque) <
      kMinimumArtworkShare * static_cast<double>(subject.total()))
    subject.setTo(0);
  return subject;
}

// The outline of `subject`, found at the working size, settled again on the larger copy
// `bgr`: well inside it stays subject, well outside background, and the band between is
// decided by colour at the finer scale, where a thin rim of the subject still shows.
cv::Mat withSettledOutline(const cv::Mat& bgr, const cv::Mat& subject) {
  cv::Mat fine;
  cv::resize(subject, fine, bgr.size(), 0, 0, cv::INTER_LINEAR);
  fine = fine >= kHalfOpaque;
  const cv::Mat band = disc(kOutlineBand);
  cv::Mat inside;
  cv::Mat reach;
  cv::erode(fine, inside, band);
  cv::dilate(fine, reach, band);
  cv::Mat labels(bgr.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
  labels.setTo(cv::GC_PR_BGD, reach);
  labels.setTo(cv::GC_PR_FGD, fine);
  labels.setTo(cv::GC_FGD, inside);
  cv::Mat background;
  cv::Mat foreground;
  cv::grabCut(bgr, labels, cv::Rect(), background, foreground, kOutlineIterations,
              cv::GC_INIT_WITH_MASK);
  return foregroundOf(labels);
}

bool hasFlatBorder(const QImage& image) {
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const auto border =
      AutoTracer::estimateBorderColor(rgba.constBits(), rgba.width(), rgba.height());
  return border && border->spread <= kFlatBorderSpread * kFlatBorderSpread;
}

// The subjects of artwork on a flat background, seeded from the image's own foreground
// estimate (every subject on it is kept), as a 0/255 mask at the size of `copies.outline`; none
// when the background is not flat or the estimate finds none.
std::optional<cv::Mat> subjectsOnPlainBackground(const SegmentedCopies& copies,
                                                 const CancelToken& cancel) {
  const QImage working = asQImage(copies.working);
  if (!hasFlatBorder(working)) return std::nullopt;
  const auto estimate = AutoTracer::foregroundMask(working, kSeedThreshold);
  if (!estimate) return std::nullopt;
  // The segmenter starts its colour models from the calling thread's random generator; a
  // fixed start gives one image one cut-out, whatever ran on the thread before.
  cv::theRNG() = cv::RNG(kSegmenterSeed);
  cv::Mat labels = SubjectSeed::fromEstimate(*estimate);
  cv::Mat background;
  cv::Mat foreground;
  cv::grabCut(copies.working, labels, cv::Rect(), background, foreground, kIterations,
              cv::GC_INIT_WITH_MASK);
  cv::Mat subject = withoutFragments(foregroundOf(labels));
  // An image no larger than the working copy has no finer outline to find.
  if (copies.outline.size() == copies.working.size() || cv::countNonZero(subject) == 0)
    return subject;
  stopIfCancelled(cancel);
  return withSettledOutline(copies.outline, subject);
}

// The subjects of a photo, as the learned segmenter tells them from the scene, each pixel's
// opacity from 0 to 255 at the size of `bgr`. Throws Failure when its answer makes no sticker.
cv::Mat subjectsOfPhoto(const cv::Mat& bgr, const SubjectSegmenter& segmenter) {
  using Failure = BackgroundRemover::Failure;
  PhotoSubject::Answer answer = PhotoSubject::fromShare(segmenter.subjectShare(bgr), bgr);
  switch (answer.doubt) {
    case PhotoSubject::Doubt::none:
      return std::move(answer.opacity);
    case PhotoSubject::Doubt::nothing:
      throw Failure(Failure::Kind::noForeground);
    case PhotoSubject::Doubt::fragments:
      throw Failure(Failure::Kind::noForeground,
                    "What stands out of this photo is scattered over it, like a texture.");
    case PhotoSubject::Doubt::faint:
      throw Failure(Failure::Kind::noForeground,
                    "The subject does not stand out clearly enough from what is around it.");
    case PhotoSubject::Doubt::fillsTheFrame:
      throw Failure(Failure::Kind::noForeground,
                    "The subject seems to fill the whole photo, leaving no background to remove.");
  }
  throw Failure(Failure::Kind::noForeground);
}

// The subjects of `image` as a mask of opacities from 0 to 255, at the size of one of its
// smaller copies. Throws Failure.
cv::Mat subjectMask(const QImage& image, const SubjectSegmenter& segmenter,
                    const CancelToken& cancel) {
  using Failure = BackgroundRemover::Failure;
  if (image.width() < 4 || image.height() < 4) throw Failure(Failure::Kind::tooSmall);
  if (std::max(image.width(), image.height()) >
      kLongestStrip * std::min(image.width(), image.height())) {
    throw Failure(Failure::Kind::tooSmall,
                  "It is too narrow for its length for a subject to be found in it.");
  }
  cv::Mat subject;
  try {
    const SegmentedCopies copies = segmentedCopies(image);
    const std::optional<cv::Mat> artwork = subjectsOnPlainBackground(copies, cancel);
    stopIfCancelled(cancel);
    subject = artwork ? *artwork : subjectsOfPhoto(copies.photo, segmenter);
  } catch (const cv::Exception&) {
    throw Failure(Failure::Kind::maskFailed);
  } catch (const SubjectSegmenter::Unavailable& unavailable) {
    // The user can do something about a segmenter that is missing or damaged.
    throw Failure(Failure::Kind::maskFailed, unavailable.what());
  }
  const double share = static_cast<double>(cv::countNonZero(subject >= kHalfOpaque)) /
                       static_cast<double>(subject.total());
  if (share == 0 || share > kMaximumSubjectShare) throw Failure(Failure::Kind::noForeground);
  return subject;
}

// The image with the mask found on its smaller copy applied at its own size, softly, in
// bands of rows on all cores.
QImage withSubjectMask(const QImage& image, const cv::Mat& subject) {
  cv::Mat full;
  cv::resize(subject, full, cv::Size(image.width(), image.height()), 0, 0, cv::INTER_LINEAR);
  const QImage source =
      image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
          ? image
          : image.convertToFormat(QImage::Format_ARGB32);
  QImage result(image.size(), QImage::Format_RGBA8888);
  if (result.isNull()) throw std::bad_alloc();
  cv::parallel_for_(cv::Range(0, result.height()), [&](const cv::Range& rows) {
    for (int y = rows.start; y < rows.end; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
      uchar* out = result.scanLine(y);
      const uchar* alpha = full.ptr<uchar>(y);
      for (int x = 0; x < result.width(); ++x, out += 4) {
        const int opacity = qAlpha(in[x]) * alpha[x] / 255;
        // Cleared pixels keep no colour: long runs of zeros make the PNG small and quick to
        // write.
        out[0] = opacity ? static_cast<uchar>(qRed(in[x])) : 0;
        out[1] = opacity ? static_cast<uchar>(qGreen(in[x])) : 0;
        out[2] = opacity ? static_cast<uchar>(qBlue(in[x])) : 0;
        out[3] = static_cast<uchar>(opacity);
      }
    }
  });
  return result;
}

}  // namespace

BackgroundRemover::Failure::Failure(Kind kind)
    : std::runtime_error(failureText(kind)), kind_(kind) {}

BackgroundRemover::Failure::Failure(Kind kind, const std::string& reason)
    : std::runtime_error(std::string(failureText(kind)) + " " + reason), kind_(kind) {}

QImage BackgroundRemover::maskedImage(const QImage& image, const SubjectSegmenter& segmenter) {
  return withSubjectMask(image, subjectMask(image, segmenter, CancelToken()));
}

QCoro::Task<QImage> BackgroundRemover::removeBackground(
    QString source, QString output, std::shared_ptr<const SubjectSegmenter> segmenter,
    CancelToken cancel) {
  co_return co_await runOn(subjectPool(), [source, output, segmenter, cancel] {
    // The subject of a JPEG is found on a small decode while the full decode runs beside it.
    // On a pool of its own: a wait on the one this runs on could wait for good.
    QFuture<std::optional<QImage>> full =
        QtConcurrent::run(&waitedWorkPool(), [source] { return loadWholeImage(source); });
    try {
      std::optional<cv::Mat> subject;
      std::exception_ptr failure;
      try {
        if (const auto small = AutoTracer::decodeShrunkJPEG(source, kPhotoSide)) {
          subject = subjectMask(*small, *segmenter, cancel);
        }
      } catch (const Failure&) {
        failure = std::current_exception();  // after the full decode, which may fail first
      }
      stopIfCancelled(cancel);
      const std::optional<QImage> image = full.result();
      if (!image) throw Failure(Failure::Kind::loadFailed);
      if (failure) std::rethrow_exception(failure);
      stopIfCancelled(cancel);
      const QImage masked =
          withSubjectMask(*image, subject ? *subject : subjectMask(*image, *segmenter, cancel));
      stopIfCancelled(cancel);
      // A cut-out of a twelve-megapixel photo takes longer to compress than to find.
      if (!writePNGFile(masked, output, PNGCompression::quick))
        throw Failure(Failure::Kind::writeFailed);
      return masked;
    } catch (const Stopped&) {
      // Nothing is written; a full decode still running ends by itself with its own copy of
      // the path.
      return QImage();
    }
  });
}

}  // namespace glimra

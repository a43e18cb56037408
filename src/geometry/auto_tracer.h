#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "geometry/border_color_estimate.h"
#include "geometry/traced_contour.h"
#include "model/cut_path.h"
#include "platform/worker_pool.h"

class QImageReader;

namespace glimra {

// Turns sticker images into cut paths. Loading and masking are plain functions that run on
// the caller's thread; tracing runs on one shared worker thread, one job at a time, so a
// burst of imports never ties up more than one core and never blocks the main thread.
class AutoTracer {
 public:
  // The values an import traces with.
  static constexpr float kImportMaskThreshold = 0.2f;
  static constexpr int kImportMaximumImageDimension = 1536;
  static constexpr double kImportMinimumArea = 1e-6;
  static constexpr double kImportRelativeArea = 1e-5;
  static constexpr float kPolygonEpsilon = 0.0045f;

  // Images with more pixels than this are refused when loading: about 400 MB as RGBA.
  static constexpr qint64 kMaximumImagePixels = qint64{100} * 1000 * 1000;

  // The one instance, made on first use and kept for the life of the process.
  static AutoTracer& shared();

  // The image in the file (any format Qt reads, or HEIF); nothing when it cannot be read or
  // is larger than kMaximumImagePixels. The file is read into memory and decoded from there
  // (image_file_bytes.h), as every image file is; `bytes` are such a file's bytes.
  static std::optional<QImage> loadImage(const QString& path);
  static std::optional<QImage> loadImage(const QByteArray& bytes);

  // The image in the file for tracing at no more than `maximumImageDimension` pixels. A JPEG
  // is decoded at the smallest of its built-in scales (eighths) whose longer side is still
  // at least that, a fraction of the cost of a full decode; a drawing (SVG) is drawn with its
  // longer side that long; any other file as loadImage.
  static std::optional<QImage> loadImageForTracing(const QString& path, int maximumImageDimension);
  static std::optional<QImage> loadImageForTracing(const QByteArray& bytes,
                                                   int maximumImageDimension);

  // An SVG drawing drawn with its longer side `longerSide` pixels. Read at its stated size (96
  // per inch) a stroke of a fraction of a millimetre is a pixel or less, and traces as a line
  // of no width that the cut then runs along or drops. Nothing for any other file.
  static std::optional<QImage> drawVectorImage(const QString& path, int longerSide);
  static std::optional<QImage> drawVectorImage(const QByteArray& bytes, int longerSide);

  // A JPEG decoded at the smallest of its built-in scales whose longer side is still at least
  // `minimumLongerSide`. Nothing for any other file, a JPEG with orientation metadata, or one
  // that is no larger than that anyway.
  static std::optional<QImage> decodeShrunkJPEG(const QString& path, int minimumLongerSide);
  static std::optional<QImage> decodeShrunkJPEG(const QByteArray& bytes, int minimumLongerSide);

  // The stored size of the reader's image when it is a JPEG that may be decoded at a scale:
  // no orientation metadata (it would change which side a scale applies to), not empty and
  // within the pixel cap. Nothing for anything else. The reader must not transform.
  static std::optional<QSize> scalableJPEGSize(QImageReader& reader);

  // 255 where the image has foreground, 0 elsewhere (Format_Grayscale8, the image's size).
  // Foreground is opaque enough (above `threshold` x 255) when the image has transparency,
  // else far from the border colour. Nothing when the image is under 2 pixels on a side,
  // its border is too varied to be a background, or the foreground is too small (or, judged
  // by colour, too large) to be a subject.
  static std::optional<QImage> foregroundMask(const QImage& image, float threshold);

  // The colour of the edge of premultiplied RGBA pixels (4 bytes a pixel, width x 4 a row),
  // from about 160 samples per side; nothing when no sample is visibly opaque.
  static std::optional<BorderColorEstimate> estimateBorderColor(const std::uint8_t* rgba, int width,
                                                                int height);

  // The outer boundaries of the light regions of `image`, traced at no more than
  // `maximumImageDimension` pixels on its longer side, as smooth closed subpaths in the
  // image's unit box, largest first. A boundary is kept when its box covers at least
  // `minimumArea` of the image and `relativeArea` of the largest one's box. Never fails:
  // when nothing is kept, the unit rectangle. Runs on the shared worker.
  QCoro::Task<CutPath> traceContours(QImage image, int maximumImageDimension, double minimumArea,
                                     double relativeArea);

  // The same tracing on the calling thread, for work already on the worker.
  static CutPath contourPath(const QImage& image, int maximumImageDimension, double minimumArea,
                             double relativeArea);

  // The outer boundaries of the light regions of `image`, traced at no more than
  // `maximumImageDimension` pixels on its longer side, before any selection; none when the
  // image cannot be traced.
  static std::vector<TracedContour> tracedContours(const QImage& image, int maximumImageDimension);

  // The path of traced contours: largest first, those whose box is under `minimumArea` or
  // `relativeArea` of the largest left out, each simplified and smoothed into one closed
  // subpath; one that simplifies to a line (a thin stem) keeps its own points. The unit
  // rectangle when none is kept. Shared by every tracer of a raster.
  static CutPath pathFromContours(std::vector<TracedContour> contours, double minimumArea,
                                  double relativeArea);

  // Largest area first; equal areas keep their order.
  static void sortContoursByArea(std::vector<TracedContour>& contours);

  // The contour simplified with a tolerance of `epsilon` in normalised units; its own points
  // when it cannot be simplified.
  static std::vector<Point> approximatePolygon(const TracedContour& contour, float epsilon);

  // Runs `fn` on the shared worker after the jobs before it; the awaiting coroutine resumes
  // on its own thread with fn's result.
  template <class Fn>
  QCoro::Task<std::invoke_result_t<Fn>> run(Fn fn) {
    return worker_.run(std::move(fn));
  }

  AutoTracer(const AutoTracer&) = delete;
  AutoTracer& operator=(const AutoTracer&) = delete;

 private:
  AutoTracer() = default;

  WorkerPool worker_{"com.glimra.autotracer"};
};

}  // namespace glimra

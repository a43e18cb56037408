#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <optional>
#include <stdexcept>

#include "model/cut_path.h"

namespace glimra {

// Fills the area inside a sticker's cut path behind its artwork with a solid colour, growing
// the canvas where the path reaches beyond the image, so a printed sticker has no blank edge
// inside its cut line. Writes a new PNG; the source file is never changed.
class BackgroundFiller {
 public:
  // The error's message is the text the user sees.
  class Failure : public std::runtime_error {
   public:
    enum class Kind { loadFailed, contextFailed, writeFailed };
    explicit Failure(Kind kind);
    Kind kind() const { return kind_; }

   private:
    Kind kind_;
  };

  // All in pixels; the offsets place the image on the canvas from its lower-left corner.
  struct Result {
    int imageWidth = 0;
    int imageHeight = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
    int leftOffset = 0;
    int bottomOffset = 0;

    friend bool operator==(const Result&, const Result&) = default;
  };

  // Throws Failure. Without a path (or one with no node) the whole image is backed. A drawing
  // is drawn as loadImage draws it with `drawingAspect`.
  static Result fill(const QString& source, const QString& output, const QColor& color,
                     const std::optional<CutPath>& cutPath,
                     std::optional<double> drawingAspect = std::nullopt);

  // Raster files through the image readers; other files the readers can render (vector
  // images) at their larger side clamped to 1024...4096 pixels, in their own proportion or,
  // given `drawingAspect` (width / height), stretched to it: a drawing is stretched over its
  // box as its cut is, and a picture covers its box in its own proportion, so a picture of a
  // drawing lands where the drawing did only when drawn in its box's proportion.
  static std::optional<QImage> loadImage(const QString& path,
                                         std::optional<double> drawingAspect = std::nullopt);
};

// How the PNG is written: by Qt's encoder at zlib's default, or in bands on all cores at the
// fastest level, which writes a large photo in a fraction of the time for a larger file.
enum class PNGCompression { standard, quick };

// Writes `image` as a PNG through a temporary file, making the folder; false on failure.
bool writePNGFile(const QImage& image, const QString& path,
                  PNGCompression compression = PNGCompression::standard);

}  // namespace glimra

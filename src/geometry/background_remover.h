#pragma once

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>

#include "geometry/subject_segmenter.h"
#include "platform/cancel_token.h"

namespace glimra {

// Cuts the subjects of a photograph out of their background and writes the image with a
// transparent background as a new PNG.
class BackgroundRemover {
 public:
  // The error's message is the text the user sees.
  class Failure : public std::runtime_error {
   public:
    enum class Kind { loadFailed, tooSmall, noForeground, maskFailed, writeFailed };
    explicit Failure(Kind kind);
    // The kind's text followed by why.
    Failure(Kind kind, const std::string& reason);
    Kind kind() const { return kind_; }

   private:
    Kind kind_;
  };

  // Runs on the shared background pool; throws Failure. Gives the cut-out it wrote, so that
  // the caller need not decode the file again. Once `cancel` is set it stops at its next step,
  // writes nothing and gives a null image: the caller tells a stop from a finish by the token.
  static QCoro::Task<QImage> removeBackground(QString source, QString output,
                                              std::shared_ptr<const SubjectSegmenter> segmenter,
                                              CancelToken cancel = CancelToken());

  // The image with everything but its subjects transparent, at its own size. Artwork on a flat
  // colour (the image's foreground estimate finds it) is segmented by colour from that
  // estimate, at a bounded working size, its outline settled at a larger one. The subjects of a
  // photo are found by `segmenter`, each pixel as opaque as it is surely subject. Throws Failure
  // (tooSmall, also for a strip many times longer than wide, with why; noForeground; maskFailed:
  // also when the segmenter is not installed); noForeground also when the subjects would cover
  // nearly the whole image, when what the segmenter keeps of a photo is scattered like a
  // texture, a lattice, or too faintly told from the scene, or when it is unsure over most of
  // it (a close-up), these with why.
  static QImage maskedImage(const QImage& image, const SubjectSegmenter& segmenter);
};

}  // namespace glimra

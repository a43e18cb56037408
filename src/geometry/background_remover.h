#pragma once

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QString>
#include <stdexcept>

#include "platform/cancel_token.h"

namespace glimra {

// Cuts the subjects of a photograph out of their background and writes the image with a
// transparent background as a new PNG.
class BackgroundRemover {
 public:
  // The error's message is the text the user sees.
  class Failure : public std::runtime_error {
   public:
    enum class Kind { loadFailed, noForeground, maskFailed, writeFailed };
    explicit Failure(Kind kind);
    Kind kind() const { return kind_; }

   private:
    Kind kind_;
  };

  // Runs on the shared background pool; throws Failure. Once `cancel` is set it stops at its
  // next step and writes nothing: the caller tells a stop from a finish by the token.
  static QCoro::Task<void> removeBackground(QString source, QString output,
                                            CancelToken cancel = CancelToken());

  // The image with everything but its subjects transparent, at its own size. Subjects are
  // segmented at a bounded working size and their outline settled at a larger one, seeded from the
  // image's foreground estimate and its border; a photo whose estimate finds nothing (its border is
  // no plain background) is seeded from a centred rectangle inside a frame of background, and keeps
  // one subject whole, holes filled. Throws Failure (noForeground, maskFailed); noForeground also
  // when the subject would cover nearly the whole image, or so little of it that it is a fragment.
  static QImage maskedImage(const QImage& image);
};

}  // namespace glimra

#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace glimra {

// A small piece of a translucent overlay where a look moves, opaque for its frames. Nothing
// is painted under an opaque widget, so a frame repaints this patch alone rather than the
// overlay and all it covers: the patch shows what lies beneath it from a picture, and draws the
// moving look over that picture. Pointer events pass through to the overlay.
class MotionPatch : public QWidget {
 public:
  // Both paint in the parent's coordinates the patch's `area` there.
  using Paint = std::function<void(QPainter&, const QRect& area)>;

  MotionPatch(Paint paintBeneath, Paint paintMotion, QWidget* parent);

  // Paints the next look of what moves.
  void nextFrame();
  // What lies beneath changed: the next frame takes the picture again. Not at once, so that
  // the widgets beneath painting in quick succession, or being painted into a picture of
  // their own, do not each pay for painting under the patch again.
  void retake() { pictureStale_ = true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Paint paintBeneath_;
  Paint paintMotion_;
  QPixmap picture_;
  bool pictureStale_ = true;
  bool frameDue_ = false;
};

}  // namespace glimra

#pragma once

#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <optional>

#include "platform/clock.h"
#include "ui/kit/appearance.h"

class QTimer;

namespace glimra {

// How a dot grid looks and moves.
struct DotGridConfig {
  double minimumInterval;  // seconds between frames, at the least
  double timeScale;        // ramp units per second
  double xSpread;          // ramp units added per column
  double ySpread;          // ramp units added per row
  double step;             // distance between dot centres, points; nothing is drawn unless > 0
  double dot;              // dot diameter in the dark look, points
  QPointF originOffset;    // centre of the first dot from the top-left corner
  double lightModeDotMultiplier;
  QPainter::CompositionMode blendMode;
  std::optional<double> pauseAfter;  // seconds until the animation freezes; none: never

  // Behind the sheet on the canvas: slow, and frozen after 30 s.
  static DotGridConfig canvas();
  // Behind the print progress: faster, hard-light blended, never frozen.
  static DotGridConfig printProgress();

  double dotDiameter(Appearance appearance) const {
    return appearance == Appearance::dark ? dot : dot * lightModeDotMultiplier;
  }

  // Calls fn(centre, rampArgument) for every dot whose centre lies before the right and
  // bottom edges, in columns from the origin offset; rampArgument excludes the time.
  template <class Fn>
  void forEachDot(QSizeF size, Fn&& fn) const {
    if (!(step > 0)) return;
    int column = 0;
    for (double x = originOffset.x(); x < size.width(); x += step, ++column) {
      int row = 0;
      for (double y = originOffset.y(); y < size.height(); y += step, ++row) {
        fn(QPointF(x, y), row * ySpread + column * xSpread);
      }
    }
  }
};

// Ramp time of a moment: seconds since 1 January 2001 00:00 UTC times `timeScale`.
double rampTimeAt(qint64 msecsSinceEpoch, double timeScale);

// Paints the grid at ramp time `t` over `size`, in the config's blend mode.
void paintDotGrid(QPainter& painter, const DotGridConfig& config, QSizeF size, double t,
                  Appearance appearance);

// The clock of an animated dot grid: while it runs it asks for a frame every
// `minimumInterval`, and `pauseAfter` seconds after it was started it freezes, keeping the
// ramp time of that moment. Whoever shows the grid starts it when it comes on screen and
// stops it when it leaves.
class DotGridAnimation : public QObject {
  Q_OBJECT

 public:
  DotGridAnimation(DotGridConfig config, Clock& clock, QObject* parent = nullptr);
  ~DotGridAnimation() override;

  const DotGridConfig& config() const { return config_; }
  // Runs again from now; a new pause is scheduled.
  void start();
  // Leaving the screen: a pending pause happens now, and frames stop.
  void stop();
  // Restarts the animation when it runs (or is frozen on screen).
  void setPauseAfter(std::optional<double> seconds, bool onScreen);

  bool isPaused() const { return paused_; }
  double frozenT() const { return frozenT_; }
  // The ramp time a frame drawn now uses.
  double currentT() const;
  bool isAnimating() const;

 signals:
  // Time to draw again (a frame, or the picture frozen).
  void frame();

 private:
  void cancelPauseTask();
  void freeze();

  DotGridConfig config_;
  Clock& clock_;
  QTimer* frameTimer_;
  std::optional<Clock::TimerId> pauseTimer_;
  bool paused_ = false;
  double frozenT_ = 0;
};

// An animated grid of small dots whose colours flow through the cyan-magenta-yellow ramp.
// It takes no input: clicks reach the widgets behind it. Each time it is shown it runs
// again, and freezes `pauseAfter` seconds later (or when it is hidden), keeping the
// picture of that moment.
class CMYDotGridBackground : public QWidget {
  Q_OBJECT

 public:
  explicit CMYDotGridBackground(DotGridConfig config, QWidget* parent = nullptr,
                                Clock& clock = Clock::system());

  const DotGridConfig& config() const { return animation_->config(); }
  void setPauseAfter(std::optional<double> seconds);

  bool isPaused() const { return animation_->isPaused(); }
  double frozenT() const { return animation_->frozenT(); }
  double currentT() const { return animation_->currentT(); }
  bool isAnimating() const { return animation_->isAnimating(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  DotGridAnimation* animation_;
};

}  // namespace glimra

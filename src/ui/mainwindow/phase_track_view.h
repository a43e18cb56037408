#pragma once

#include <QPixmap>
#include <QWidget>
#include <vector>

#include "state/print_queue_model.h"
#include "ui/kit/color.h"

namespace glimra {

class ProgressFrameClock;

// The row of stages of a print job: finished steps filled cyan with a check mark, the
// current one in the accent colour with a pulsing dot, later ones outlined only.
class PhaseTrackView : public QWidget {
  Q_OBJECT

 public:
  enum class StepState { completed, current, pending };

  PhaseTrackView(ProgressFrameClock& frames, QWidget* parent = nullptr);

  // The steps shown: every phase in order but `action` and `error`, and `cut` only when the
  // job cuts.
  static std::vector<JobPhase> visiblePhases(bool supportsCut);
  // A step's state: `action` stands on the printing step, `error` on the cutting step when
  // cutting and on the printing step when not.
  static StepState stepState(std::size_t step, JobPhase currentPhase, bool supportsCut);
  // Orange while the printer waits for the user, red after a failure, magenta otherwise.
  static Color accentColor(JobPhase currentPhase);
  // The pulsing dot's opacity `seconds` after it appeared: 1 down to 0.3 and back, 0.9 s
  // each way.
  static double pulseOpacity(double seconds);

  void setPhase(JobPhase phase, bool supportsCut);
  JobPhase phase() const { return phase_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct StepBox {
    QRectF pill;
    QRectF connector;  // empty after the last step
  };
  std::vector<StepBox> layout() const;
  QRect pulseRect() const;
  // Everything but the pulsing dot, drawn again only when the phase or the size changes.
  void paintStatic(QPainter& painter) const;

  QPixmap cache_;
  QRect pulse_;  // where the pulsing dot is drawn
  ProgressFrameClock& frames_;
  JobPhase phase_ = JobPhase::prepare;
  bool supportsCut_ = true;
  double pulseStart_ = 0;
};

}  // namespace glimra

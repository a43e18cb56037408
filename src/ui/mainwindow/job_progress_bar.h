#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <vector>

namespace glimra {

class ProgressFrameClock;

// A capsule progress bar whose filled part glows and carries diagonal stripes sliding to the
// right, 20 points every 0.8 s.
class JobProgressBar : public QWidget {
  Q_OBJECT

 public:
  JobProgressBar(ProgressFrameClock& frames, QColor color, qreal barHeight,
                 QWidget* parent = nullptr);

  // The filled width for a bar `width` wide: never negative, not clamped above.
  static qreal fillWidth(qreal width, double progress);
  // The stripes' shift `seconds` after the bar appeared.
  static qreal stripeOffset(double seconds);
  // The left edges of the stripes (4 wide, slanted 45 degrees, every 16) for a fill of w x h
  // shifted by `offset`.
  static std::vector<qreal> stripeStarts(qreal w, qreal h, qreal offset);

  // One period of the stripes, 16 points wide, for a bar `barHeight` high.
  static QImage stripeTile(qreal barHeight);

  void setProgress(double progress);
  double progress() const { return progress_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect fillRect() const;

  ProgressFrameClock& frames_;
  QColor color_;
  qreal barHeight_;
  double progress_ = 0;
  double stripeStart_ = 0;
  QPixmap cache_;  // the track and the fill with its glow
  double cachedProgress_ = -1;
  QImage tile_;
};

}  // namespace glimra

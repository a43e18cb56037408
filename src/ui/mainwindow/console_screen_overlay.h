#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace glimra {

class ProgressFrameClock;

// The glowing-screen look laid over a console panel: fixed scan lines (1 point every 3
// down, 0.5 point every 3 across) multiplied over the panel, and a refresh beam of cyan
// light that sweeps from top to bottom every 10 s. It takes no mouse input.
class ConsoleScreenOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr double sweepDuration = 10;
  static constexpr double trailHeight = 60;

  ConsoleScreenOverlay(ProgressFrameClock& frames, QWidget* parent);

  // The beam's bright lower edge at `t` seconds in a panel `height` high.
  static double beamY(double t, double height);
  // The scan lines of a w x h panel: horizontal ones, then vertical ones.
  static std::vector<QRectF> scanLines(double w, double h);
  // The scan lines of a panel of `size` drawn darkening white, at `ratio` pixels a point.
  static QImage gridImage(QSize size, qreal ratio);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRect beamRect(double y) const;

  ProgressFrameClock& frames_;
  QPixmap grid_;
  QPixmap beam_;
  double lastY_ = -1;
};

}  // namespace glimra

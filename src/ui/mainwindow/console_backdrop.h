#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "ui/kit/cmy_dot_grid_background.h"

namespace glimra {

class ProgressFrameClock;

// The frosted, dotted backdrop behind the print progress panels: a dimmed, blurred picture
// of the window taken when the sheet appears (so the window under it is never drawn again
// while the sheet is up), with the animated cyan-magenta-yellow dot grid blended over it.
class ConsoleBackdrop : public QWidget {
  Q_OBJECT

 public:
  // The dots' colours drift slowly: they are redrawn at most this often (seconds).
  static constexpr double dotInterval = 1.0 / 8;

  ConsoleBackdrop(ProgressFrameClock& frames, QWidget* parent = nullptr);

  // The picture the backdrop frosts; a null image gives a plain dark backdrop.
  void setUnderlay(const QImage& window);
  // Where the panel above stands: its cyan glow and dark drop shadow are part of the
  // backdrop's still picture. `completion` gives the stronger glow of the success panel.
  void setPanel(const QRect& geometry, bool completion);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildFrost();

  ProgressFrameClock& frames_;
  DotGridConfig config_ = DotGridConfig::printProgress();
  QImage underlay_;
  QRect panel_;
  bool completion_ = false;
  QImage frostBase_;  // the frosted window alone
  QPixmap frost_;     // with the panel's shadow
  double lastDots_ = -1;
};

}  // namespace glimra

#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QWidget>
#include <cstdint>

#include "platform/worker_pool.h"
#include "ui/kit/cmy_dot_grid_background.h"

namespace glimra {

class ProgressFrameClock;

// The frosted, dotted backdrop behind the print progress panels: a dimmed, blurred picture
// of the window taken when the sheet appears (so the window under it is never drawn again
// while the sheet is up), with the animated cyan-magenta-yellow dot grid blended over it.
//
// The frost is made on a worker of its own: the backdrop shows at once, plain dark, and the
// frosted window with the panel's glow comes in when ready. A frost made for a window picture,
// a size or a panel that has changed since is dropped and made again for what stands now.
class ConsoleBackdrop : public QWidget {
  Q_OBJECT

 public:
  // The dots' colours drift slowly: they are redrawn at most this often (seconds).
  static constexpr double dotInterval = 1.0 / 8;
  // The frost keeps no detail finer than a twelfth of the window, so the picture of the window
  // it starts from is taken at a quarter of its size.
  static constexpr int underlayScale = 4;

  ConsoleBackdrop(ProgressFrameClock& frames, QWidget* parent = nullptr);

  // A picture of `window` as it stands, drawn at 1/underlayScale of its size: large enough to
  // frost, and small enough that drawing it costs the window little (its images are drawn from
  // the smaller pictures at hand).
  static QImage underlayOf(QWidget& window);

  // The picture the backdrop frosts, at any size; a null image gives a plain dark backdrop.
  void setUnderlay(const QImage& window);
  // Where the panel above stands: its cyan glow and dark drop shadow are part of the
  // backdrop's still picture. `completion` gives the stronger glow of the success panel.
  void setPanel(const QRect& geometry, bool completion);

  // Whether the picture shown is the frost of the window, size and panel as they stand.
  bool isFrostCurrent() const { return !frost_.isNull() && shown_ == wanted_; }
  // Where the frost is made.
  WorkerPool& frostWorker() { return worker_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The inputs changed: a frost of them is asked for.
  void requestFrost();
  QCoro::Task<void> frost();

  ProgressFrameClock& frames_;
  DotGridConfig config_ = DotGridConfig::printProgress();
  QImage underlay_;
  QRect panel_;
  bool completion_ = false;
  QImage frostBase_;  // the frosted window alone, of the current underlay
  QImage frost_;      // with the panel's shadow: what is shown
  std::uint64_t underlayRevision_ = 0;
  std::uint64_t wanted_ = 0;  // revision of the inputs
  std::uint64_t shown_ = 0;   // the revision frost_ was made of
  bool frosting_ = false;
  double lastDots_ = -1;
  // Last, so that it is gone first: its destruction waits for a frost under way, which holds
  // copies of what it needs and nothing of the widget.
  WorkerPool worker_{QStringLiteral("Console backdrop")};
};

}  // namespace glimra

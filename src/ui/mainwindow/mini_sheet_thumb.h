#pragma once

#include <QPainterPath>
#include <QSizeF>
#include <QTransform>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/print_queue_model.h"

class QPainter;

namespace glimra {

class ProgressFrameClock;
struct SheetScene;

// The small animated picture of the sheet in the print progress panels: the sheet's sticker
// blanks take on ink in the printer's four passes (yellow, magenta, cyan, then the clear
// overcoat) while the job prints, and a knife line sweeps down the sheet while it cuts. The
// timing comes from the clock and from the colour the status message names, not from the
// job's progress.
class MiniSheetThumb : public QWidget {
  Q_OBJECT

 public:
  // One sticker blank: the box (w x h) and where it stands on the sheet, in sheet points.
  struct Blank {
    QSizeF size;
    QTransform toSheet;
    bool operator==(const Blank&) const = default;
  };

  // What is drawn: the sheet's size and blanks in sheet points.
  struct Picture {
    QSizeF sheet;
    std::vector<Blank> blanks;
    bool operator==(const Picture&) const = default;
  };

  static constexpr double passDuration = 1.25;
  static constexpr double cutDuration = 2.4;
  static constexpr double framesPerSecond = 15;

  MiniSheetThumb(ProgressFrameClock& frames, double scale, QWidget* parent = nullptr);

  // The sheet of the scene with a blank for each visible placement; a sheet without any
  // shows four rows of three blanks on the 4 x 7 in sheet.
  static Picture pictureOf(const SheetScene& scene);
  static Picture placeholderPicture();

  // The ink pass shown at `t` seconds: only while printing; a colour the message names
  // (any letter case) wins over the clock, which runs the passes one after another.
  static std::optional<int> currentPass(JobPhase phase, const std::string& statusMessage, double t);
  // How much of ink layer k (0 to 3) covers a blank, from the top: 0 to 1.
  static double layerReveal(int layer, JobPhase phase, const std::string& statusMessage, double t);
  // How far down the knife line is while cutting: 0 at the top to 1 at the bottom.
  static double knifeFraction(double t);
  // Whether anything moves in this phase.
  static bool isAnimated(JobPhase phase);

  void setPicture(Picture picture);
  void setJob(JobPhase phase, std::string statusMessage);
  JobPhase phase() const { return phase_; }

  // Paints the picture at `scale` with its top-left corner at the painter's origin.
  static void paint(QPainter& painter, const Picture& picture, double scale, JobPhase phase,
                    const std::string& statusMessage, double t);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ProgressFrameClock& frames_;
  double scale_;
  Picture picture_ = placeholderPicture();
  JobPhase phase_ = JobPhase::prepare;
  std::string statusMessage_;
  std::int64_t lastStep_ = -1;
};

}  // namespace glimra

/*
 * Draws a small picture of a print sheet and animates it from a shared clock. The picture comes
 * from the scene or, when nothing on it is visible, from a fixed placeholder; the setters store it
 * with the job's phase and message and ask for a repaint when something changed. The clock's frame
 * signal asks for further repaints while printing or cutting. Painting works out ink cover and
 * knife position afresh from phase, message and seconds, so the one thing remembered between
 * frames is the number of the last step drawn.
 */
#include "ui/mainwindow/mini_sheet_thumb.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "model/sheet_scene.h"
#include "ui/canvas/raster_cover_layout.h"
#include "ui/kit/color.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra {
namespace {

constexpr QSizeF kPlaceholderSheet(384, 672);
// In thumbnail pixels, not sheet points: the knife is drawn outside the blanks' scaled frames, so
// it keeps its thickness at every scale.
constexpr double kKnifeHeight = 1.5;

// The alpha lets the layers beneath show through, as paint() lays the inks over one another in
// layer order. Layer 3 takes the default branch.
QColor inkColor(int layer) {
  const auto tinted = [](const Color& color, double opacity) {
    QColor c = color.resolved(Appearance::dark);
    c.setAlphaF(opacity);
    return c;
  };
  switch (layer) {
    case 0:
      return tinted(Color::consoleYellow(), 0.82);
    case 1:
      return tinted(Color::cmyMagenta(), 0.74);
    case 2:
      return tinted(Color::consoleCyan(), 0.78);
    default:
      return QColor(255, 255, 255, qRound(0.72 * 255));
  }
}

}  // namespace

MiniSheetThumb::MiniSheetThumb(ProgressFrameClock& frames, double scale, QWidget* parent)
    : QWidget(parent), frames_(frames), scale_(scale) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(&frames_, &ProgressFrameClock::frame, this, [this] {
    if (!isVisible() || !isAnimated(phase_)) return;
    // A thumbnail this small moves smoothly at half the console's rate.
    const auto step = static_cast<std::int64_t>(frames_.seconds() * framesPerSecond);
    // Several clock ticks can fall into one step: at 0.04 s the step is 0 (0.6 cut down), at 0.08
    // s it is 1 (1.2 cut down). Only a change of step costs a repaint.
    if (step == lastStep_) return;
    lastStep_ = step;
    update();
  });
}

MiniSheetThumb::Picture MiniSheetThumb::placeholderPicture() {
  // Four rows of three blanks, 10 points in from the edges, 5 apart across and 6 down.
  Picture picture{kPlaceholderSheet, {}};
  // On the 384 x 672 sheet this gives blanks of 118 x 158.5. The last column starts at 10 + 2 *
  // 123 = 256 and ends at 374, 10 short of the right edge.
  const double w = (kPlaceholderSheet.width() - 20 - 2 * 5) / 3;
  const double h = (kPlaceholderSheet.height() - 20 - 3 * 6) / 4;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      picture.blanks.push_back(
          {QSizeF(w, h), QTransform::fromTranslate(10 + column * (w + 5), 10 + row * (h + 6))});
    }
  }
  return picture;
}

MiniSheetThumb::Picture MiniSheetThumb::pictureOf(const SheetScene& scene) {
  const Size sheet = scene.sheetSettings.sizePoints();
  Picture picture{QSizeF(sheet.width, sheet.height), {}};
  for (const Placement& placement : scene.placements) {
    if (!placement.visible) continue;
    picture.blanks.push_back(
        {QSizeF(placement.size.width, placement.size.height), placementBoxTransform(placement)});
  }
  // The placeholder replaces the sheet's size as well as its blanks, so the size hint can change
  // with it.
  if (picture.blanks.empty()) return placeholderPicture();
  return picture;
}

std::optional<int> MiniSheetThumb::currentPass(JobPhase phase, const std::string& statusMessage,
                                               double t) {
  if (phase != JobPhase::print) return std::nullopt;
  const QString message = QString::fromStdString(statusMessage).toLower();
  // The colour names are tested before "oc", which also sits inside words: "Processing cyan" must
  // give 2, not 3.
  if (message.contains(QLatin1String("yellow"))) return 0;
  if (message.contains(QLatin1String("magenta"))) return 1;
  if (message.contains(QLatin1String("cyan"))) return 2;
  // The printer's short name of the clear coat is "OC"; the letters also match inside words.
  if (message.contains(QLatin1String("oc")) || message.contains(QLatin1String("overcoat")))
    return 3;
  // Without a name the passes repeat every 5 s: t = 6.3 leaves 1.3, and 1.3 / 1.25 cut down is
  // pass 1. A negative time counts as 0.
  const double cycle = std::fmod(std::max(0.0, t), 4 * passDuration);
  return std::clamp(static_cast<int>(cycle / passDuration), 0, 3);
}

double MiniSheetThumb::layerReveal(int layer, JobPhase phase, const std::string& statusMessage,
                                   double t) {
  switch (phase) {
    case JobPhase::action:
    case JobPhase::cut:
    case JobPhase::error:
    case JobPhase::done:
      return 1;
    case JobPhase::prepare:
    case JobPhase::upload:
      return 0;
    case JobPhase::print:
      break;
  }
  // Only the print phase gets here. Layers under the current pass are complete and those after it
  // absent.
  const std::optional<int> pass = currentPass(phase, statusMessage, t);
  if (!pass || layer > *pass) return 0;
  if (layer < *pass) return 1;
  // Uses the same 1.25 s period as currentPass, so on the clock a layer is full just as the next
  // begins: t = 3 gives pass 2 at 0.5 / 1.25 = 0.4. When the message holds the pass, that layer's
  // sweep starts over each period.
  return std::fmod(std::max(0.0, t), passDuration) / passDuration;
}

// Jumps back to the top after each sweep and stays below 1: t = 3 leaves 0.6 of 2.4 s, which is
// 0.25.
double MiniSheetThumb::knifeFraction(double t) {
  return std::fmod(std::max(0.0, t), cutDuration) / cutDuration;
}

bool MiniSheetThumb::isAnimated(JobPhase phase) {
  return phase == JobPhase::print || phase == JobPhase::cut;
}

void MiniSheetThumb::setPicture(Picture picture) {
  if (picture == picture_) return;
  picture_ = std::move(picture);
  // The size hint follows the sheet's size, so the surrounding layout has to ask for it again.
  updateGeometry();
  update();
}

void MiniSheetThumb::setJob(JobPhase phase, std::string statusMessage) {
  if (phase == phase_ && statusMessage == statusMessage_) return;
  phase_ = phase;
  statusMessage_ = std::move(statusMessage);
  // Needed for the still phases too, where the frame handler asks for no repaint.
  update();
}

QSize MiniSheetThumb::sizeHint() const {
  return QSize(qCeil(picture_.sheet.width() * scale_), qCeil(picture_.sheet.height() * scale_));
}

void MiniSheetThumb::paint(QPainter& painter, const Picture& picture, double scale, JobPhase phase,
                           const std::string& statusMessage, double t) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF sheet(0, 0, picture.sheet.width() * scale, picture.sheet.height() * scale);
  // Intersecting keeps a clip the caller has set, and cuts off blanks and knife glow that reach
  // over the sheet's edge.
  painter.setClipRect(sheet, Qt::IntersectClip);
  QPainterPath paper;
  paper.addRoundedRect(sheet, 1, 1);
  painter.fillPath(paper, Qt::white);

  const bool cutting = phase == JobPhase::cut;
  QColor outline = Color::cmyMagenta().resolved(Appearance::dark);
  outline.setAlphaF(cutting ? 0.95 : 0.55);
  const qreal outlineWidth = cutting ? 0.8 : 0.5;
  const QColor mist = Color::consoleMist().resolved(Appearance::dark);
  std::array<double, 4> reveal{};
  // Worked out once per paint, as the message search gives the same result for every blank.
  for (int k = 0; k < 4; ++k) reveal[k] = layerReveal(k, phase, statusMessage, t);

  for (const Blank& blank : picture.blanks) {
    // Qt applies the product below from left to right: blank to sheet, sheet to thumbnail, then
    // the caller's own transform. Saving and restoring lets the next blank start from the caller's
    // transform again.
    painter.save();
    // Drawn in the blank's own frame, at the thumbnail's scale.
    painter.setTransform(blank.toSheet * QTransform::fromScale(scale, scale) * painter.transform(),
                         false);
    const QRectF box(QPointF(0, 0), blank.size);
    // Divided by the scale that the painter multiplies in again: at scale 0.25 the radius is 8
    // here and 2 in the thumbnail. The outline's width is treated the same way.
    const qreal radius = 2 / scale;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, mist);
    // The ink is not clipped to the rounded corners: at two points of radius the difference
    // is below a pixel, and a clip per blank and frame is the costliest part of the picture.
    for (int k = 0; k < 4; ++k) {
      if (reveal[k] <= 0) continue;
      painter.fillRect(QRectF(0, 0, box.width(), box.height() * reveal[k]), inkColor(k));
    }
    // Half the line's width inwards, so the whole stroke lies inside the blank.
    const qreal inset = outlineWidth / scale / 2;
    QPainterPath edge;
    edge.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.strokePath(edge, QPen(outline, outlineWidth / scale));
    painter.restore();
  }

  if (cutting) {
    const QColor magenta = Color::cmyMagenta().resolved(Appearance::dark);
    // The knife's own height is taken off the travel, so that the line stays within the sheet at
    // the bottom.
    const qreal y = (sheet.height() - kKnifeHeight) * knifeFraction(t);
    QColor glow = magenta;
    glow.setAlphaF(0.35);
    painter.fillRect(QRectF(0, y - 2, sheet.width(), kKnifeHeight + 4), glow);
    painter.fillRect(QRectF(0, y, sheet.width(), kKnifeHeight), magenta);
  }

  QPainterPath edge;
  // Drawn last, over ink and knife. The half-pixel inset keeps the one-pixel line inside the clip.
  edge.addRoundedRect(sheet.adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
  painter.strokePath(edge, QPen(QColor(0, 0, 0, 102), 1));
  painter.restore();
}

void MiniSheetThumb::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QSize hint = sizeHint();
  painter.translate((width() - hint.width()) / 2, 0);
  paint(painter, picture_, scale_, phase_, statusMessage_, frames_.seconds());
}

}  // namespace glimra

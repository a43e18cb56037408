/*
 * Draws a print job's stages as a row of pills joined by short lines, with a pulsing dot in the
 * current one. The phase and whether the job cuts decide the steps and their states, from which
 * the layout derives the boxes used for the size hint, the painting and the dot's place. The still
 * part is kept in a pixmap; the clock's ticks repaint just the dot's small rectangle over it. A
 * change of phase, cutting or size must therefore drop the pixmap and place the dot anew.
 */
#include "ui/mainwindow/phase_track_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "state/display_texts.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/soft_shadow.h"
#include "ui/kit/symbol_image.h"
#include "ui/mainwindow/print_progress_texts.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra {
namespace {

constexpr qreal kPillPaddingH = 12;
constexpr qreal kPillHeight = 22;
constexpr qreal kMarkSize = 5;
constexpr qreal kMarkSpacing = 5;
constexpr qreal kConnector = 10;
// Room left around the row for the glow of the filled pills, which the widget's edge would
// otherwise cut off.
constexpr qreal kGlow = 6;

QFont labelFont() {
  QFont font = monoFont(10, QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
  return font;
}

// stepState compares these numbers, so the order in which the JobPhase values are declared matters
// here.
int phaseOrder(JobPhase phase) {
  return static_cast<int>(phase);
}

}  // namespace

// Keeps a reference to the clock, which must outlive this widget.
PhaseTrackView::PhaseTrackView(ProgressFrameClock& frames, QWidget* parent)
    : QWidget(parent), frames_(frames), pulseStart_(frames.seconds()) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(&frames_, &ProgressFrameClock::frame, this, [this] {
    if (isVisible()) update(pulse_);
  });
}

std::vector<JobPhase> PhaseTrackView::visiblePhases(bool supportsCut) {
  std::vector<JobPhase> phases{JobPhase::prepare, JobPhase::upload, JobPhase::print};
  if (supportsCut) phases.push_back(JobPhase::cut);
  phases.push_back(JobPhase::done);
  return phases;
}

PhaseTrackView::StepState PhaseTrackView::stepState(std::size_t step, JobPhase currentPhase,
                                                    bool supportsCut) {
  const auto phases = visiblePhases(supportsCut);
  // Ends on the last visible step that is not past the current phase, so a phase without a step of
  // its own falls back to the one before it. With cutting off, a job in the cut phase stands on
  // print, index 2, and done stays pending.
  std::size_t current = 0;
  for (std::size_t k = 0; k < phases.size(); ++k) {
    if (phaseOrder(phases[k]) <= phaseOrder(currentPhase)) current = k;
  }
  if (step < current) return StepState::completed;
  return step == current ? StepState::current : StepState::pending;
}

Color PhaseTrackView::accentColor(JobPhase currentPhase) {
  if (currentPhase == JobPhase::action) return Color::fixedRgb(255, 159, 10);
  if (currentPhase == JobPhase::error) return Color::signalRed();
  return Color::cmyMagenta();
}

double PhaseTrackView::pulseOpacity(double seconds) {
  // Eased both ways: a half cosine for each 0.9 s leg.
  const double leg = std::fmod(std::max(0.0, seconds), 1.8) / 0.9;
  // Folds the 1.8 s cycle into a way there and back: 0.45 s gives 0.5, and 1.35 s gives leg 1.5
  // and again 0.5. Both ease to 0.5 and an opacity of 0.65.
  const double towardDim = leg <= 1 ? leg : 2 - leg;
  const double eased = (1 - std::cos(std::numbers::pi * towardDim)) / 2;
  return 1.0 - 0.7 * eased;
}

void PhaseTrackView::setPhase(JobPhase phase, bool supportsCut) {
  // A repeated call with the same values keeps the cached picture and leaves the pulse running.
  if (phase == phase_ && supportsCut == supportsCut_) return;
  // A new current step starts its own pulse.
  if (phase != phase_) pulseStart_ = frames_.seconds();
  phase_ = phase;
  supportsCut_ = supportsCut;
  // The size may be unchanged, so a null pixmap is what tells paintEvent to draw the row again.
  cache_ = QPixmap();
  // Must follow the two assignments above, because the layout reads them.
  pulse_ = pulseRect();
  updateGeometry();
  update();
}

// Measures with the font, letter spacing and capitals that paintStatic draws with; if they
// differed, labels would not fit their pills.
std::vector<PhaseTrackView::StepBox> PhaseTrackView::layout() const {
  const QFontMetricsF metrics(labelFont());
  const auto phases = visiblePhases(supportsCut_);
  std::vector<StepBox> boxes;
  qreal x = kGlow;
  const qreal top = (height() - kPillHeight) / 2;
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const StepState state = stepState(i, phase_, supportsCut_);
    // A completed step makes room for the 8-wide check mark, the current one for the dot, a
    // pending one for neither. Pills thus change width as the job moves on: 24 plus the label,
    // plus 13, 10 or 0.
    const qreal mark =
        state == StepState::pending ? 0 : (state == StepState::completed ? 8 : kMarkSize);
    const qreal label = metrics.horizontalAdvance(jobPhaseLabel(phases[i]).toUpper());
    const qreal width = 2 * kPillPaddingH + label + (mark > 0 ? mark + kMarkSpacing : 0);
    StepBox box;
    box.pill = QRectF(x, top, width, kPillHeight);
    x += width;
    // The last step keeps an empty connector, which paintStatic skips.
    if (i + 1 < phases.size()) {
      box.connector = QRectF(x, top + kPillHeight / 2 - 0.5, kConnector, 1);
      x += kConnector;
    }
    boxes.push_back(box);
  }
  return boxes;
}

QRect PhaseTrackView::pulseRect() const {
  const auto boxes = layout();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (stepState(i, phase_, supportsCut_) != StepState::current) continue;
    const QRectF pill = boxes[i].pill;
    // The dot's square with a margin of one on each side, rounded outwards to whole pixels, so
    // that a repaint of this rectangle covers the dot's soft edge.
    return QRectF(pill.left() + kPillPaddingH - 1, pill.center().y() - kMarkSize / 2 - 1,
                  kMarkSize + 2, kMarkSize + 2)
        .toAlignedRect();
  }
  return {};
}

QSize PhaseTrackView::sizeHint() const {
  // The right edge does not depend on the widget's height, so the hint holds before the widget has
  // been given a size.
  const auto boxes = layout();
  const qreal right = boxes.empty() ? 0 : boxes.back().pill.right();
  return QSize(qCeil(right + kGlow), qCeil(kPillHeight + 2 * kGlow));
}

void PhaseTrackView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  cache_ = QPixmap();
  // The pills are centred on the height, so the dot moves with it.
  pulse_ = pulseRect();
}

void PhaseTrackView::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  // The pixmap is held in device pixels; comparing them also catches a move to a screen with
  // another pixel ratio.
  if (cache_.isNull() || cache_.size() != size() * ratio) {
    cache_ = QPixmap(size() * ratio);
    cache_.setDevicePixelRatio(ratio);
    cache_.fill(Qt::transparent);
    QPainter cachePainter(&cache_);
    paintStatic(cachePainter);
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, cache_);
  const QRect dot = pulse_;
  if (dot.isEmpty()) return;
  painter.setRenderHint(QPainter::Antialiasing);
  // Set after the pixmap is drawn, so that the dot alone fades.
  painter.setOpacity(pulseOpacity(frames_.seconds() - pulseStart_));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  // Takes off the margin that pulseRect added.
  painter.drawEllipse(QRectF(dot).adjusted(1, 1, -1, -1));
}

void PhaseTrackView::paintStatic(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing);
  const auto boxes = layout();
  const auto phases = visiblePhases(supportsCut_);
  const QColor cyan = Color::cmyCyan().resolved(Appearance::dark);
  const QColor accent = accentColor(phase_).resolved(Appearance::dark);
  const QColor yellow = Color::cmyYellow().resolved(Appearance::dark);
  const QColor ink = Color::graphite925().resolved(Appearance::dark);
  const QFont font = labelFont();
  painter.setFont(font);
  // The layout makes one box for each visible phase in the same order, so one index serves both
  // lists.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const StepState state = stepState(i, phase_, supportsCut_);
    const QRectF pill = boxes[i].pill;
    QPainterPath capsule;
    capsule.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    QColor fill = Qt::transparent;
    QColor outline(255, 255, 255, 56);
    QColor text(255, 255, 255, 97);
    if (state == StepState::completed) {
      fill = outline = cyan;
      text = ink;
    } else if (state == StepState::current) {
      fill = outline = accent;
      text = Qt::white;
    }
    // A pending pill has a transparent fill and gets no glow. For the others the glow goes down
    // first, beneath the fill.
    if (state != StepState::pending) {
      QColor glow = fill;
      glow.setAlphaF(0.5);
      paintSoftShadow(painter, capsule, glow, kGlow);
    }
    painter.fillPath(capsule, fill);
    QPainterPath inner;
    inner.addRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), pill.height() / 2 - 0.5,
                         pill.height() / 2 - 0.5);
    painter.strokePath(inner, QPen(outline, 1));
    // The steps of x from here must match the widths added up in layout(), and the current step's
    // offset must match pulseRect(), or the dot would miss its gap.
    qreal x = pill.left() + kPillPaddingH;
    if (state == StepState::completed) {
      const QImage check =
          symbolImage(QStringLiteral("checkmark"), 8, text, painter.device()->devicePixelRatioF());
      painter.drawImage(QRectF(x, pill.center().y() - 4, 8, 8), check);
      x += 8 + kMarkSpacing;
    } else if (state == StepState::current) {
      x += kMarkSize + kMarkSpacing;  // the pulsing dot, drawn over the cached picture
    }
    painter.setPen(text);
    painter.drawText(QRectF(x, pill.top(), pill.right() - x, pill.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, jobPhaseLabel(phases[i]).toUpper());
    if (!boxes[i].connector.isEmpty()) {
      // The line takes its state from the step on its left: yellow once that step is completed.
      painter.fillRect(boxes[i].connector,
                       state == StepState::completed ? yellow : QColor(255, 255, 255, 31));
    }
  }
}

}  // namespace glimra

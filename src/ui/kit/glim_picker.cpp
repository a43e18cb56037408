/*
 * Implements a row of selectable segments and the picker that wraps it in a labelled row.
 * Painting, hit testing and label fitting all go through segmentRect(), which derives the geometry
 * afresh from the current width and labels, so they agree after a resize. Mouse and keyboard
 * choices meet in select(), which stores the option and emits selectionEdited(); the picker passes
 * that signal on. Hover, selection and the keyboard position are separate states.
 */
#include "ui/kit/glim_picker.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/glim_labeled_control.h"
#include "ui/kit/key_step.h"
#include "ui/kit/soft_shadow.h"

namespace glimra {
namespace {

constexpr qreal rowPadding = 3;
constexpr qreal segmentSpacing = 3;
constexpr QMarginsF segmentPadding{8, 5, 8, 5};

// Measuring, fitting and painting must share this font, or the widths would not match the drawn
// labels.
QFont segmentFont() {
  return systemFont(11, QFont::DemiBold);
}

}  // namespace

// The result has one width per need, in the same order; with no room at all they are zero.
std::vector<qreal> segmentWidths(const std::vector<qreal>& needs, qreal available) {
  std::vector<qreal> widths(needs.size(), 0);
  if (needs.empty() || available <= 0) return widths;
  qreal total = 0;
  for (const qreal need : needs) total += need;
  // Too little room: needs of 60 and 40 in 50 become 30 and 20.
  if (total >= available) {
    for (std::size_t i = 0; i < needs.size(); ++i) {
      widths[i] = total > 0 ? available * needs[i] / total : available / needs.size();
    }
    return widths;
  }
  // The level every narrower segment is raised to: from the widest need down, a segment that
  // needs more than an equal share of what the others leave keeps its need.
  std::vector<qreal> sorted = needs;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  // For needs of 50, 20 and 10 in 100, 50 × 3 exceeds 100, so the first keeps 50. Then 20 × 2 fits
  // in the remaining 50, the level is 25, and the widths are 50, 25 and 25. At least one segment
  // is left sharing, because the needs together are less than the room and the last one therefore
  // fits.
  qreal left = available;
  std::size_t sharing = sorted.size();
  for (const qreal need : sorted) {
    if (need * static_cast<qreal>(sharing) <= left) break;
    left -= need;
    --sharing;
  }
  const qreal level = left / static_cast<qreal>(sharing);
  for (std::size_t i = 0; i < needs.size(); ++i) widths[i] = std::max(needs[i], level);
  return widths;
}

GlimSegmentRow::GlimSegmentRow(QVariant selection, std::vector<QVariant> options,
                               const GlimControlStyle& style, SelectedTint selectedTint,
                               Content content, QWidget* parent)
    : QWidget(parent),
      selection_(std::move(selection)),
      options_(std::move(options)),
      style_(style),
      selectedTint_(std::move(selectedTint)),
      content_(std::move(content)) {
  // Without tracking, Qt sends move events only while a button is held, and hover would not follow
  // the pointer.
  setMouseTracking(true);
  // Tab reaches it; a click chooses without taking the keys from where they were.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Emits nothing, so a model can push its value here without causing a loop. The keyboard position
// stays where it was.
void GlimSegmentRow::setSelection(const QVariant& selection) {
  if (selection == selection_) return;
  selection_ = selection;
  update();
}

bool GlimSegmentRow::isSelected(int index) const {
  return index >= 0 && index < static_cast<int>(options_.size()) &&
         options_[static_cast<std::size_t>(index)] == selection_;
}

// The index must be valid; it is not checked here. An empty selectedTint_ means the style's tint
// serves all segments.
Color GlimSegmentRow::accent(int index) const {
  if (!selectedTint_) return style_.tint;
  return selectedTint_(options_[static_cast<std::size_t>(index)]);
}

// An index out of range gives an empty rectangle. Every call measures all the labels, since one
// segment's width depends on the others.
QRectF GlimSegmentRow::segmentRect(int index) const {
  const int count = static_cast<int>(options_.size());
  const QRectF inner = QRectF(rect()).adjusted(rowPadding, rowPadding, -rowPadding, -rowPadding);
  if (index < 0 || index >= count) return {};
  // A longer label takes more of a narrow row than a short one, so that each fits in the face in
  // use rather than every segment cutting the longest ("Img Tr…") beside room to spare.
  const QFontMetricsF metrics(segmentFont());
  std::vector<qreal> needs;
  for (const QVariant& option : options_) {
    // Measured as unselected even for the selected option, so that choosing another one does not
    // shift the segments.
    needs.push_back(std::ceil(metrics.horizontalAdvance(content_(option, false))) +
                    segmentPadding.left() + segmentPadding.right());
  }
  // Three segments in a row 206 wide have 200 inside the padding and 200 - 2 × 3 = 194 to share.
  const std::vector<qreal> widths =
      segmentWidths(needs, inner.width() - segmentSpacing * (count - 1));
  qreal left = inner.left();
  for (int i = 0; i < index; ++i) left += widths[static_cast<std::size_t>(i)] + segmentSpacing;
  return {left, inner.top(), widths[static_cast<std::size_t>(index)], inner.height()};
}

// Uses the text for the segment's actual state, which may differ from the text its width was
// measured with; fitting takes up the difference.
FittedText GlimSegmentRow::segmentLabel(int index) const {
  const QString title = content_(options_[static_cast<std::size_t>(index)], isSelected(index));
  return FittedText::fit(segmentFont(), title, (segmentRect(index) - segmentPadding).width(), 0.75);
}

// Returns -1 in the gaps between segments and in the row's padding, so neither hovers nor selects
// anything.
int GlimSegmentRow::segmentAt(QPointF point) const {
  for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
    if (segmentRect(i).contains(point)) return i;
  }
  return -1;
}

// Asks for room to give every segment the widest label's width. With a widest label of 40, three
// segments need 3 × 56 + 2 × 3 = 174, plus 6 of row padding: 180.
QSize GlimSegmentRow::sizeHint() const {
  const QFontMetricsF metrics(segmentFont());
  qreal widest = 0;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    widest = std::max(widest, metrics.horizontalAdvance(content_(options_[i], false)));
  }
  const qreal segment = widest + segmentPadding.left() + segmentPadding.right();
  const auto count = static_cast<qreal>(options_.size());
  const qreal width = count * segment + std::max<qreal>(count - 1, 0) * segmentSpacing;
  const qreal height = metrics.height() + segmentPadding.top() + segmentPadding.bottom();
  return QSize(static_cast<int>(std::ceil(width + 2 * rowPadding)),
               static_cast<int>(std::ceil(height + 2 * rowPadding)));
}

// The row may shrink to any width, because segmentWidths() shares out whatever it gets.
QSize GlimSegmentRow::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

void GlimSegmentRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  const qreal radius = style_.cornerRadius;
  const GlassShape row = GlassShape::chrome(QRectF(rect()), radius);
  const QPainterPath rowPath = row.path();
  paintGlass(painter, row, appearance, [&](QPainter& p) {
    p.fillPath(rowPath, style_.surface.withOpacity(0.86).resolved(appearance));
  });
  painter.fillPath(insideBorderRing(rowPath, row.path(0.6)), style_.stroke.resolved(appearance));

  const QFont font = segmentFont();
  // Segments sit inside the row, so their corners are slightly tighter; the clamp keeps a small
  // style radius from going negative.
  const qreal segmentRadius = std::max<qreal>(radius - 2, 0);
  for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
    const QRectF area = segmentRect(i);
    const bool selected = isSelected(i);
    const bool hovered = hovered_ == i;
    const GlassShape segment = GlassShape::chrome(area, segmentRadius);
    const QPainterPath segmentPath = segment.path();
    if (selected) {
      const Color tint = accent(i);
      // The shadow goes first so that the segment's glass covers its middle.
      paintSoftShadow(painter, segmentPath,
                      tint.withOpacity(hovered ? 0.36 : 0.28).resolved(appearance),
                      hovered ? 8 : 6);
      paintGlass(painter, segment, appearance, [&](QPainter& p) {
        p.fillPath(segmentPath, tint.withOpacity(hovered ? 0.98 : 0.88).resolved(appearance));
      });
    } else {
      painter.fillPath(segmentPath, QColor::fromRgbF(1, 1, 1, hovered ? 0.075f : 0.035f));
    }
    const Color text = selected ? GlimControlStyle::onAccentText() : style_.foreground;
    painter.setPen(text.resolved(appearance));
    segmentLabel(i).draw(painter, font, area - segmentPadding, Qt::AlignCenter);
  }
  // An empty row fails this test and draws no ring. The ring lies 1 outside the segment and its
  // radius grows by 1 to keep the corners parallel: a style radius of 8 gives segments 6 and the
  // ring 7.
  if (keySegment_ < static_cast<int>(options_.size())) {
    // Around the segment the keys are on, inside the row's own rectangle.
    QPainterPath ring;
    ring.addRoundedRect(segmentRect(keySegment_).adjusted(-1, -1, 1, 1), segmentRadius + 1,
                        segmentRadius + 1);
    paintFocusRing(painter, *this, ring);
  }
}

// Moves within one segment change nothing, so they cost no repaint.
void GlimSegmentRow::setHovered(std::optional<int> index) {
  if (hovered_ == index) return;
  hovered_ = index;
  update();
}

void GlimSegmentRow::mouseMoveEvent(QMouseEvent* event) {
  const int index = segmentAt(event->position());
  setHovered(index >= 0 ? std::optional<int>(index) : std::nullopt);
}

void GlimSegmentRow::mousePressEvent(QMouseEvent* event) {
  // QWidget ignores presses by default, which would hand the press, and the release that selects,
  // to the parent.
  event->accept();
}

void GlimSegmentRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int index = segmentAt(event->position());
  if (index < 0) return;
  // The keyboard position follows the click, so later arrow keys continue from the segment just
  // chosen.
  keySegment_ = index;
  select(index);
}

// The index must be valid. The selection is stored before the signal, so a slot that reads it back
// sees the new value. The signal is sent even when the option was already selected.
void GlimSegmentRow::select(int index) {
  selection_ = options_[static_cast<std::size_t>(index)];
  update();
  emit selectionEdited(selection_);
}

// Falls back to 0 when nothing is selected, so the keys still have a starting point.
int GlimSegmentRow::firstSelected() const {
  for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
    if (isSelected(i)) return i;
  }
  return 0;
}

void GlimSegmentRow::focusInEvent(QFocusEvent* event) {
  // The keys start on the option in force (only Tab brings them here).
  keySegment_ = firstSelected();
  QWidget::focusInEvent(event);
}

void GlimSegmentRow::keyPressEvent(QKeyEvent* event) {
  const int count = static_cast<int>(options_.size());
  // Combinations with other modifiers are left to the base class, so shortcuts are not taken for
  // steps. The keypad flag is tolerated because the keypad's Enter and arrows carry it.
  if (count == 0 || event->modifiers() & ~Qt::KeypadModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  // A step moves only the ring; selection_ stays unchanged until Space, Return or Enter.
  if (const std::optional<int> step = keyStep(event->key(), keySegment_, count)) {
    keySegment_ = *step;
    update();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      select(std::min(keySegment_, count - 1));
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void GlimSegmentRow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered(std::nullopt);
}

GlimPicker::GlimPicker(QVariant selection, std::vector<QVariant> options,
                       const std::optional<QString>& label,
                       const std::optional<QString>& trailingText, GlimControlWidth width,
                       const GlimControlStyle& style, GlimSegmentRow::SelectedTint selectedTint,
                       GlimSegmentRow::Content content, QWidget* parent)
    : QWidget(parent),
      segments_(new GlimSegmentRow(std::move(selection), std::move(options), style,
                                   std::move(selectedTint), std::move(content))) {
  // The segments were created without a parent; the labelled row places them in its frame, which
  // then owns them.
  auto* row = new GlimLabeledControl(label, trailingText, width, segments_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(row);
  // Layouts look at the picker's own policy, so it takes over the one the row derived from the
  // width.
  setSizePolicy(row->sizePolicy());
  connect(segments_, &GlimSegmentRow::selectionEdited, this, &GlimPicker::selectionEdited);
}

}  // namespace glimra

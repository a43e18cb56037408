/*
 * Paints one print job as a row and turns clicks and keys into calls on the print queue. setJob
 * stores a copy of the job, and painting, the tooltip and both actions read that copy, so the row
 * acts on the state it was last given. PrintQueueRowStyle decides the look and also whether the
 * small button cancels or removes, which keeps the tooltip and the action in agreement. An action
 * leaves the stored job as it is; a new state arrives through setJob.
 */
#include "ui/inspector/print_queue_row.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "state/app_state.h"
#include "ui/inspector/print_queue_row_style.h"
#include "ui/inspector/printer_display_name.h"
#include "ui/kit/appearance.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/key_step.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

// The "xmark" in an 18 pt square that is all hit area; a Tab stop that Space and Return press.
class RowCloseButton : public QAbstractButton {
 public:
  explicit RowCloseButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(18, 18);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!clickedByReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor color = Color::themeTextSecondary().resolved(appearanceOf(*this));
    painter.drawImage(QRectF(4.5, 4.5, 9, 9),
                      symbolImage(QStringLiteral("xmark"), 9, color, devicePixelRatioF()));
    paintFocusRing(painter, *this, width() / 2.0);
  }
};

}  // namespace

PrintQueueRow::PrintQueueRow(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), close_(new RowCloseButton(this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the row, whose Space or Return opens its progress as a click does.
  setFocusPolicy(Qt::TabFocus);
  connect(close_, &QAbstractButton::clicked, this, &PrintQueueRow::cancelOrRemove);
}

QSize PrintQueueRow::sizeHint() const {
  return {200, 36};
}

// The tooltip is set here because it depends on the job's status; update schedules the repaint, in
// which paintEvent works out the style afresh.
void PrintQueueRow::setJob(const PrintQueueJob& job) {
  job_ = job;
  close_->setToolTip(PrintQueueRowStyle::of(job_).cancels ? QStringLiteral("Cancel") : QString());
  update();
}

void PrintQueueRow::cancelOrRemove() {
  PrintQueue& queue = state_.printQueue();
  // The id is copied so that it stays the same through both calls below, even if one of them leads
  // to a setJob that replaces job_.
  const Uuid id = job_.id;
  if (!PrintQueueRowStyle::of(job_).cancels) {
    queue.removePrintJob(id);
    return;
  }
  // The print side drops the job first, so one still waiting for its printer never starts.
  if (queue.onCancelPrintJob) queue.onCancelPrintJob(id);
  queue.cancelPrintJob(id);
}

void PrintQueueRow::open() {
  state_.printQueue().showPrintJobProgress(job_.id);
}

// Only a release inside the row counts, so dragging off it before letting go opens nothing.
void PrintQueueRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void PrintQueueRow::keyPressEvent(QKeyEvent* event) {
  if (isPlainPress(*event)) {
    open();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PrintQueueRow::resizeEvent(QResizeEvent*) {
  // The button is in no layout and is placed by hand on each resize: in a row 200 wide and 36 high
  // it lands at 182, 9.
  close_->move(width() - close_->width(), (height() - close_->height()) / 2);
}

void PrintQueueRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  const PrintQueueRowStyle style = PrintQueueRowStyle::of(job_);
  const qreal mid = height() / 2.0;

  painter.drawImage(QRectF(1, mid - 5, 10, 10),
                    symbols_.image(style.statusSymbol, 10, style.statusTint.resolved(appearance),
                                   devicePixelRatioF()));
  // Space is handed out from the right: a percentage, if there is one, takes its measured width
  // and a gap, and the two texts get what remains. In a row 200 wide without a percentage, right
  // is 175 and left is 19, which leaves 156 for the name.
  qreal right = close_->x() - 7;
  if (style.percentage) {
    const QFont font = monoFont(10, QFont::DemiBold);
    const qreal w = QFontMetricsF(font).horizontalAdvance(*style.percentage) + 2;
    painter.setFont(font);
    painter.setPen(style.percentageTint.resolved(appearance));
    painter.drawText(QRectF(right - w, 0, w, height()), Qt::AlignRight | Qt::AlignVCenter,
                     *style.percentage);
    right -= w + 7;
  }
  const qreal left = 12 + 7;
  // In a very narrow row right can fall below left; the clamp keeps the text width from going
  // negative.
  const qreal width = std::max<qreal>(0, right - left);
  const QFont nameFont = systemFont(11, QFont::Medium);
  const QFont statusFont = monoFont(9, QFont::Normal);
  const qreal nameHeight = QFontMetricsF(nameFont).height();
  const qreal statusHeight = QFontMetricsF(statusFont).height();
  const qreal top = mid - (nameHeight + 2 + statusHeight) / 2;
  painter.setFont(nameFont);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(
      QRectF(left, top, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
      QFontMetricsF(nameFont).elidedText(queuedPrinterName(job_.printer), Qt::ElideRight, width));
  painter.setFont(statusFont);
  painter.setPen(Color::primary(0.55).resolved(appearance));
  painter.drawText(QRectF(left, top + nameHeight + 2, width, statusHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, style.statusText);
  paintFocusRing(painter, *this, 8);
}

}  // namespace glimra

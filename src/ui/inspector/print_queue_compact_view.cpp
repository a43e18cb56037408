/*
 * Fills a small panel from the front of the print queue and passes one command back to it. The
 * constructor builds the heading, the fixed set of row widgets and the line for the rest, then
 * runs refresh so the panel starts in step with the queue. After that refresh shows, hides and
 * refills the same widgets and creates none. This code connects to no signal of the queue, so a
 * change shows up only when refresh is called again.
 */
#include "ui/inspector/print_queue_compact_view.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/inspector/print_queue_row.h"
#include "ui/inspector/print_queue_row_style.h"
#include "ui/kit/appearance.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/themed_label.h"

namespace glimra {

namespace {

// "Clear" in small capitals of the console font, its colour taken in the look it is drawn in.
class ClearButton : public QAbstractButton {
 public:
  explicit ClearButton(QWidget* parent = nullptr) : QAbstractButton(parent) {
    setText(QStringLiteral("Clear"));
    setFont(monoFont(9, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }
  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(metrics.horizontalAdvance(text())) + 4,
            static_cast<int>(metrics.height())};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(Color::themeTextSecondary().resolved(appearanceOf(*this)));
    painter.setOpacity(isDown() ? 0.6 : 1);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

}  // namespace

// The Clear button and the last label start without a parent; they become children of this widget
// through the layouts, the button once its heading row joins the outer layout.
PrintQueueCompactView::PrintQueueCompactView(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), clear_(new ClearButton), more_(new QLabel) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(9, 9, 9, 9);
  layout->setSpacing(6);

  auto* heading = new QHBoxLayout;
  QFont headingFont = monoFont(10, QFont::DemiBold);
  headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  heading->addWidget(
      new ThemedLabel(QStringLiteral("PRINT QUEUE"), headingFont, Color::primary(0.55), this));
  heading->addStretch(1);
  heading->addWidget(clear_);
  layout->addLayout(heading);
  connect(clear_, &QAbstractButton::clicked, this,
          [this] { state_.printQueue().clearFinishedPrintJobs(); });

  for (auto& row : rows_) {
    row = new PrintQueueRow(state_, this);
    layout->addWidget(row);
  }
  more_->setFont(monoFont(9, QFont::Normal));
  more_->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(more_);
  refresh();
}

void PrintQueueCompactView::refresh() {
  const auto& queue = state_.printQueue().printQueue();
  setVisible(!queue.empty());
  if (queue.empty()) return;
  const bool anyFinished = std::any_of(
      queue.begin(), queue.end(), [](const PrintQueueJob& job) { return isFinished(job.status); });
  clear_->setVisible(anyFinished);
  // Places past the end of the queue are hidden and queue[i] is not read for them: with two jobs
  // the last two rows disappear and keep the job they had.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    rows_[i]->setVisible(i < queue.size());
    if (i < queue.size()) rows_[i]->setJob(queue[i]);
  }
  const auto more = printQueueMoreText(queue.size());
  more_->setVisible(more.has_value());
  more_->setText(more.value_or(QString()));
}

int PrintQueueCompactView::visibleRowCount() const {
  // isHidden looks at the row's own flag, while isVisible would also be false for as long as this
  // panel or its window is not shown.
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(),
                                        [](const PrintQueueRow* row) { return !row->isHidden(); }));
}

void PrintQueueCompactView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(shape, Color::themeSurface().withOpacity(0.46).resolved(appearanceOf(*this)));
}

}  // namespace glimra

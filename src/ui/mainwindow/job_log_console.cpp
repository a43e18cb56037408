/*
 * Draws a job's events as rows of monospaced text followed by a prompt row with a blinking cursor.
 * sync() has JobLogRows compare the event source with what it recorded last time, then brings the
 * scroll range, scroll position and height hint into line. Painting reads the events from the
 * source again, but the recorded count decides how many rows exist until the next sync. The frame
 * clock drives only the cursor, whose phase starts over when the console is shown.
 */
#include "ui/mainwindow/job_log_console.h"

#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra {
namespace {

// Counted in lineHeight_ and taken off again when a row's text is placed, so the gap falls below
// the text.
constexpr int kRowSpacing = 2;
constexpr int kPaddingH = 16;
constexpr int kPaddingV = 12;
constexpr int kMaxHeight = 180;
constexpr qreal kColumnSpacing = 6;

QFont rowFont(QFont::Weight weight = QFont::Normal) {
  return monoFont(12, weight);
}

QColor tagColor(JobEvent::Tag tag) {
  switch (tag) {
    case JobEvent::Tag::ok:
      return Color::cmyCyan().resolved(Appearance::dark);
    case JobEvent::Tag::info:
      return Color::cmyMagenta().resolved(Appearance::dark);
    case JobEvent::Tag::warn:
      return QColor(255, 159, 10);
    case JobEvent::Tag::error:
      return QColor(255, 59, 48);
  }
  return Qt::white;
}

}  // namespace

JobLogRows::JobLogRows(Source source) : source_(std::move(source)) {}

// Compares only the two recorded ends, so it relies on the log growing at its end. With 3 events
// recorded and 5 in the list, an unchanged first and third id give appended = 2.
JobLogRows::Change JobLogRows::sync() {
  const std::vector<JobEvent>& events = source_();
  // The size test must precede the indexing: with count_ at 5 and a list cut to 2, events[4] would
  // be out of range.
  const bool sameStart = count_ > 0 && events.size() >= count_ && events.front().id == first_ &&
                         events[count_ - 1].id == last_;
  Change change;
  if (sameStart || count_ == 0) {
    change.appended = events.size() - count_;
  } else {
    // appended stays 0 here, so the console repaints another list without jumping to its end.
    change.replaced = true;
  }
  count_ = events.size();
  first_ = count_ > 0 ? events.front().id : Uuid{};
  last_ = count_ > 0 ? events.back().id : Uuid{};
  return change;
}

// The count_ test keeps events that arrived after the last sync() out of view, and the size test
// covers a list that has shrunk since. The pointer leads into the source's own vector, so use it
// before that vector changes.
const JobEvent* JobLogRows::eventAt(std::size_t row) const {
  if (row >= count_) return nullptr;
  const std::vector<JobEvent>& events = source_();
  return row < events.size() ? &events[row] : nullptr;
}

JobLogConsole::JobLogConsole(JobLogRows::Source source, ProgressFrameClock& frames, QWidget* parent)
    : QAbstractScrollArea(parent),
      rows_(std::move(source)),
      frames_(frames),
      cursorStart_(frames.seconds()),
      lineHeight_(QFontMetrics(rowFont()).height() + kRowSpacing) {
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setMaximumHeight(kMaxHeight);
  // With a fixed vertical policy the height comes from sizeHint(), so the console grows only when
  // sync() calls updateGeometry().
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Qt no longer clears the viewport before painting, so paintEvent() has to fill the whole dirty
  // area itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  verticalScrollBar()->setSingleStep(lineHeight_);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
          qOverload<>(&QWidget::update));
  connect(&frames_, &ProgressFrameClock::frame, this, [this] {
    if (isVisible()) viewport()->update(cursorRect());
  });
  rows_.sync();
  updateScrollRange();
}

QString JobLogConsole::timeText(const QDateTime& timestamp) {
  const QLocale locale;
  const QString format = locale.timeFormat(QLocale::ShortFormat);
  // A locale whose short format is "h:mm AP" gives "3:07:09 PM"; one with "HH:mm" gives
  // "15:07:09".
  const bool twelveHour = format.contains(QLatin1String("ap"), Qt::CaseInsensitive);
  return locale.toString(timestamp.toLocalTime().time(),
                         twelveHour ? QStringLiteral("h:mm:ss AP") : QStringLiteral("HH:mm:ss"));
}

QString JobLogConsole::tagText(JobEvent::Tag tag) {
  switch (tag) {
    case JobEvent::Tag::ok:
      return QStringLiteral("[OK]");
    case JobEvent::Tag::info:
      return QStringLiteral("[..]");
    case JobEvent::Tag::warn:
      return QStringLiteral("[!!]");
    case JobEvent::Tag::error:
      return QStringLiteral("[XX]");
  }
  return {};
}

// One cycle lasts a second. At 0.75 s leg is 1.5, towardOff is 0.5 and the cosine is 0, so the
// opacity is 0.5; at 0.5 s it is 0. Negative times count as 0, which is fully opaque.
double JobLogConsole::cursorOpacity(double seconds) {
  const double leg = std::fmod(std::max(0.0, seconds), 1.0) / 0.5;
  const double towardOff = leg <= 1 ? leg : 2 - leg;
  return (1 + std::cos(std::numbers::pi * towardOff)) / 2;
}

void JobLogConsole::sync() {
  const JobLogRows::Change change = rows_.sync();
  if (change.appended == 0 && !change.replaced) return;
  // The range has to grow before the jump below, or maximum() would still be the old end.
  updateScrollRange();
  if (change.appended > 0) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  viewport()->update();
  // The panel lays out again only while the log still grows taller.
  const int height = sizeHint().height();
  if (height != hintHeight_) {
    hintHeight_ = height;
    updateGeometry();
  }
}

QSize JobLogConsole::sizeHint() const {
  // If a line were 18 high, 3 events and the prompt would ask for 4 * 18 + 24 + 2 = 98, while 9
  // events would come to 206 and be held at 180.
  return QSize(400, std::min(kMaxHeight, lineCount() * lineHeight_ + 2 * kPaddingV + 2));
}

void JobLogConsole::updateScrollRange() {
  const int content = lineCount() * lineHeight_ + 2 * kPaddingV;
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void JobLogConsole::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
}

void JobLogConsole::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  cursorStart_ = frames_.seconds();
}

QRect JobLogConsole::lineRect(int line) const {
  const int top = kPaddingV + line * lineHeight_ - verticalScrollBar()->value();
  return QRect(0, top, viewport()->width(), lineHeight_);
}

// About one point larger than the block on each side, a margin that paintEvent() takes off again.
// Rounding outward keeps a block at a fractional position inside the repainted area.
QRect JobLogConsole::cursorRect() const {
  // The block alone: blinking must not repaint the whole prompt line.
  const QRect line = lineRect(lineCount() - 1);
  const qreal x = kPaddingH + QFontMetricsF(rowFont()).horizontalAdvance(QStringLiteral("$ "));
  const qreal centre = line.top() + (line.height() - kRowSpacing) / 2.0;
  return QRectF(x - 1, centre - 7.5, 10, 15).toAlignedRect();
}

void JobLogConsole::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect dirty = event->rect();
  painter.fillRect(dirty, QColor(5, 5, 10));
  painter.setPen(QColor(26, 26, 34));
  painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
  // Only the lines in view.
  const int scroll = verticalScrollBar()->value();
  const int first = std::max(0, (dirty.top() + scroll - kPaddingV) / lineHeight_);
  const int last = std::min(lineCount() - 1, (dirty.bottom() + scroll - kPaddingV) / lineHeight_);
  painter.setFont(rowFont());
  for (int line = first; line <= last; ++line) {
    const QRect rect = lineRect(line);
    if (const JobEvent* event_ = rows_.eventAt(static_cast<std::size_t>(line))) {
      paintEventLine(painter, rect, *event_, rows_.isLastEvent(static_cast<std::size_t>(line)));
      continue;
    }
    // The prompt: "$ " dimmed and the cursor block.
    const QRectF text = QRectF(rect).adjusted(kPaddingH, 0, -kPaddingH, -kRowSpacing);
    painter.setPen(QColor(255, 255, 255, 140));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("$ "));
    const QRectF block = QRectF(cursorRect()).adjusted(1, 1, -1, -1);
    painter.save();
    painter.setOpacity(cursorOpacity(frames_.seconds() - cursorStart_));
    painter.fillRect(block, Color::cmyCyan().resolved(Appearance::dark));
    painter.restore();
  }
}

void JobLogConsole::paintEventLine(QPainter& painter, const QRect& line, const JobEvent& event,
                                   bool newest) const {
  const QRectF row = QRectF(line).adjusted(kPaddingH, 0, -kPaddingH, -kRowSpacing);
  painter.save();
  painter.setOpacity(newest ? 1.0 : 0.55);
  qreal x = row.left();
  // Each part gets the width left over by those before it and moves x past itself. A narrow
  // console therefore shortens the message first, and the time and tag keep their room longest.
  const auto drawPart = [&](const QString& text, const QColor& color, const QFont& font) {
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    const QRectF area(x, row.top(), std::max<qreal>(0, row.right() - x), row.height());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
    x += metrics.horizontalAdvance(shown) + kColumnSpacing;
  };
  drawPart(timeText(event.timestamp), QColor(107, 94, 119), rowFont());
  drawPart(tagText(event.tag), tagColor(event.tag), rowFont(QFont::DemiBold));
  drawPart(QString::fromStdString(event.message), QColor(200, 200, 210), rowFont());
  painter.restore();
}

}  // namespace glimra

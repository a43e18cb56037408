#include "ui/mainwindow/job_log_console.h"

#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra {
namespace {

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

class JobLogDelegate : public QStyledItemDelegate {
 public:
  JobLogDelegate(JobLogConsole& console) : QStyledItemDelegate(&console), console_(console) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(100, QFontMetrics(rowFont()).height() + kRowSpacing);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const JobLogModel& model = console_.logModel();
    const QRectF row = QRectF(option.rect).adjusted(kPaddingH, 0, -kPaddingH, -kRowSpacing);
    painter->save();
    painter->setFont(rowFont());
    const QFontMetricsF metrics(rowFont());
    const JobEvent* event = model.eventAt(index.row());
    if (event == nullptr) {
      // The prompt: "$ " dimmed and the cursor block.
      painter->setPen(QColor(255, 255, 255, 140));
      painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("$ "));
      const qreal x = row.left() + metrics.horizontalAdvance(QStringLiteral("$ "));
      QColor cursor = Color::cmyCyan().resolved(Appearance::dark);
      painter->setOpacity(console_.cursorOpacityNow());
      painter->fillRect(QRectF(x, row.center().y() - 6.5, 8, 13), cursor);
      painter->restore();
      return;
    }
    painter->setOpacity(model.isLastEvent(index.row()) ? 1.0 : 0.55);
    qreal x = row.left();
    const auto drawPart = [&](const QString& text, const QColor& color, const QFont& font) {
      painter->setFont(font);
      painter->setPen(color);
      const QRectF area(x, row.top(), std::max<qreal>(0, row.right() - x), row.height());
      const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, area.width());
      painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
      x += QFontMetricsF(font).horizontalAdvance(shown) + kColumnSpacing;
    };
    drawPart(JobLogConsole::timeText(event->timestamp), QColor(107, 94, 119), rowFont());
    drawPart(JobLogConsole::tagText(event->tag), tagColor(event->tag), rowFont(QFont::DemiBold));
    drawPart(QString::fromStdString(event->message), QColor(200, 200, 210), rowFont());
    painter->restore();
  }

 private:
  JobLogConsole& console_;
};

}  // namespace

JobLogModel::JobLogModel(Source source, QObject* parent)
    : QAbstractListModel(parent), source_(std::move(source)) {
  sync();
}

int JobLogModel::sync() {
  const std::vector<JobEvent>& events = source_();
  const bool sameStart = count_ > 0 && events.size() >= count_ && events.front().id == first_ &&
                         events[count_ - 1].id == last_;
  if (sameStart && events.size() == count_) return 0;
  if (!sameStart && !(count_ == 0 && !events.empty())) {
    beginResetModel();
    count_ = events.size();
    first_ = count_ > 0 ? events.front().id : Uuid{};
    last_ = count_ > 0 ? events.back().id : Uuid{};
    endResetModel();
    return 0;
  }
  const auto before = static_cast<int>(count_);
  const auto after = static_cast<int>(events.size());
  beginInsertRows({}, before, after - 1);
  count_ = events.size();
  first_ = events.front().id;
  last_ = events.back().id;
  endInsertRows();
  // The line that was the newest dims.
  if (before > 0) emit dataChanged(index(before - 1), index(before - 1));
  return after - before;
}

const JobEvent* JobLogModel::eventAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= count_) return nullptr;
  const std::vector<JobEvent>& events = source_();
  if (static_cast<std::size_t>(row) >= events.size()) return nullptr;
  return &events[static_cast<std::size_t>(row)];
}

int JobLogModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(count_) + 1;
}

QVariant JobLogModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole) return {};
  const JobEvent* found = eventAt(index.row());
  return found ? QString::fromStdString(found->message) : QStringLiteral("$ ");
}

JobLogConsole::JobLogConsole(JobLogModel::Source source, ProgressFrameClock& frames,
                             QWidget* parent)
    : QListView(parent),
      model_(new JobLogModel(std::move(source), this)),
      frames_(frames),
      cursorStart_(frames.seconds()) {
  setModel(model_);
  setItemDelegate(new JobLogDelegate(*this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  setViewportMargins(0, kPaddingV, 0, kPaddingV);
  setMaximumHeight(kMaxHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setStyleSheet(QStringLiteral(
      "QListView { background: rgb(5, 5, 10); border: 1px solid rgb(26, 26, 34); }"));
  viewport()->setAutoFillBackground(false);
  connect(&frames_, &ProgressFrameClock::frame, this, [this] {
    if (isVisible()) viewport()->update(cursorRect());
  });
}

QString JobLogConsole::timeText(const QDateTime& timestamp) {
  const QLocale locale;
  const QString format = locale.timeFormat(QLocale::ShortFormat);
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

double JobLogConsole::cursorOpacity(double seconds) {
  const double leg = std::fmod(std::max(0.0, seconds), 1.0) / 0.5;
  const double towardOff = leg <= 1 ? leg : 2 - leg;
  return (1 + std::cos(std::numbers::pi * towardOff)) / 2;
}

double JobLogConsole::cursorOpacityNow() const {
  return cursorOpacity(frames_.seconds() - cursorStart_);
}

void JobLogConsole::sync() {
  if (model_->sync() > 0) scrollToBottom();
  // The panel lays out again only while the log still grows taller.
  const int height = sizeHint().height();
  if (height != hintHeight_) {
    hintHeight_ = height;
    updateGeometry();
  }
}

QSize JobLogConsole::sizeHint() const {
  const int rowHeight = QFontMetrics(rowFont()).height() + kRowSpacing;
  const int rows = model_->rowCount();
  return QSize(400, std::min(kMaxHeight, rows * rowHeight + 2 * kPaddingV + 2));
}

void JobLogConsole::showEvent(QShowEvent* event) {
  QListView::showEvent(event);
  cursorStart_ = frames_.seconds();
}

QRect JobLogConsole::cursorRect() const {
  // The block alone: blinking must not repaint the whole prompt row.
  const QRect row = visualRect(model_->index(model_->rowCount() - 1));
  if (row.isEmpty()) return {};
  const qreal x = kPaddingH + QFontMetricsF(rowFont()).horizontalAdvance(QStringLiteral("$ "));
  const qreal centre = row.top() + (row.height() - kRowSpacing) / 2.0;
  return QRectF(row.left() + x - 1, centre - 7.5, 10, 15).toAlignedRect();
}

}  // namespace glimra

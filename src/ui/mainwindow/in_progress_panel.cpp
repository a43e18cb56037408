/*
 * Assembles the panel shown while a job runs and spreads incoming progress values over its
 * widgets. setValues() is the one entry for job state and skips values equal to the last ones; the
 * picture and the log come in through setPicture() and syncLog(). One frame clock drives the title
 * bar, thumbnail, bar, phase track, log and overlay. Log visibility lives in the user defaults
 * rather than in a member: toggling writes the setting, and its change signal updates the view.
 * Export, close and cancel leave the panel as signals for its owner to act on.
 */
#include "ui/mainwindow/in_progress_panel.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

#include "platform/user_defaults.h"
#include "state/display_texts.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/soft_shadow.h"
#include "ui/mainwindow/console_label.h"
#include "ui/mainwindow/console_screen_overlay.h"
#include "ui/mainwindow/console_style.h"
#include "ui/mainwindow/job_progress_bar.h"
#include "ui/mainwindow/phase_track_view.h"
#include "ui/mainwindow/print_progress_texts.h"
#include "ui/mainwindow/progress_console_button.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra {
namespace {

QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(alpha);
  return color;
}

QFont tracked(QFont font, qreal spacing) {
  font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  return font;
}

// A widget that paints a solid colour with a one-point line along one edge.
class Band : public QWidget {
 public:
  Band(QColor fill, QColor line, Qt::Edge edge, QWidget* parent)
      : QWidget(parent), fill_(fill), line_(line), edge_(edge) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), fill_);
    // Any edge other than the top one puts the line at the bottom.
    const int y = edge_ == Qt::TopEdge ? 0 : height() - 1;
    painter.fillRect(QRect(0, y, width(), 1), line_);
  }

 private:
  QColor fill_;
  QColor line_;
  Qt::Edge edge_;
};

// The icon, tint and active state all follow the one flag, so the button cannot show a mix of both
// states.
ProgressConsoleButton::Look logLook(bool shown) {
  ProgressConsoleButton::Look look;
  look.title = QStringLiteral("LOG");
  look.systemImage = shown ? QStringLiteral("terminal.fill") : QStringLiteral("terminal");
  look.tint = shown ? Color::cmyCyan() : Color::graphite400();
  look.active = shown;
  look.minHeight = 22;
  return look;
}

}  // namespace

// The title bar: the lamp, the caption and the elapsed-time clock, which alone is redrawn,
// once a second.
class InProgressPanel::TitleBar : public QWidget {
 public:
  TitleBar(ProgressFrameClock& frames, QWidget* parent) : QWidget(parent), frames_(frames) {
    setFixedHeight(34);
    // Gives start_ a value before the first frame or clockText() call can read it; showing the
    // panel sets it again.
    restart();
    connect(&frames_, &ProgressFrameClock::frame, this, [this] {
      if (!isVisible()) return;
      const QString text = clockText();
      // shown_ is the text last painted, so frames that would draw the same time ask for nothing,
      // and a change repaints only the clock's rectangle.
      if (text != shown_) update(clockRect());
    });
  }

  void restart() { start_ = frames_.now(); }
  QString clockText() const {
    return elapsedText(
        std::chrono::duration_cast<std::chrono::milliseconds>(frames_.now() - start_));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), consoleColor(Color::graphite950()));
    painter.fillRect(QRect(0, height() - 1, width(), 1), consoleColor(Color::graphite800()));
    const QColor cyan = consoleColor(Color::cmyCyan());
    const QRectF lamp(16, height() / 2.0 - 3.5, 7, 7);
    QPainterPath lampShape;
    lampShape.addEllipse(lamp);
    paintSoftShadow(painter, lampShape, cyan, 4);
    painter.fillPath(lampShape, cyan);
    painter.setFont(tracked(monoFont(10, QFont::DemiBold), 1.2));
    painter.setPen(consoleColor(Color::graphite350()));
    painter.drawText(QRectF(lamp.right() + 10, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("GLIMRA - REVODU S1 - STREAMING"));
    // The text is taken once, then both remembered and drawn, so the comparison on the next frame
    // is with what is really on screen.
    shown_ = clockText();
    painter.setFont(monoFont(10, QFont::Medium));
    painter.setPen(consoleColor(Color::cmyYellow()));
    painter.drawText(clockRect(), Qt::AlignRight | Qt::AlignVCenter, shown_);
  }

 private:
  // Used for both the update request and the drawing, which must agree or old digits would remain.
  // In a bar 600 wide it spans 464 to 584.
  QRect clockRect() const { return QRect(width() - 16 - 120, 0, 120, height()); }

  ProgressFrameClock& frames_;
  Clock::TimePoint start_;
  QString shown_;
};

// The whole percent in large cyan digits with a glow, and a small percent sign beside it on
// the same baseline; drawn again only when the number changes.
class InProgressPanel::PercentReadout : public QWidget {
 public:
  explicit PercentReadout(QWidget* parent) : QWidget(parent) {
    setFixedHeight(56);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  void setPercent(int percent) {
    // An equal number is skipped only while a picture of it exists. percent_ starts at -1, so a
    // first value of 0 still sets the width.
    if (percent == percent_ && !cache_.isNull()) return;
    percent_ = percent;
    cache_ = QPixmap();
    const QFontMetricsF digits(numberFont());
    const QFontMetricsF sign(signFont());
    // Digits 69 wide and a sign 12 wide need 69 + 2 + 12 + 2 * 8 = 99. The width changes with the
    // digit count, and the progress bar beside it takes up the difference.
    setFixedWidth(qCeil(digits.horizontalAdvance(QString::number(percent_)) + 2 +
                        sign.horizontalAdvance(QStringLiteral("%")) + 2 * kGlow));
    update();
  }
  int percent() const { return percent_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const qreal ratio = devicePixelRatioF();
    if (cache_.isNull()) {
      cache_ = QPixmap(size() * ratio);
      cache_.setDevicePixelRatio(ratio);
      cache_.fill(Qt::transparent);
      QPainter painter(&cache_);
      painter.setRenderHint(QPainter::Antialiasing);
      const QFontMetricsF digits(numberFont());
      // Measured up from the bottom: at a height of 56 and a descent of 8 the baseline is 56 - 8 -
      // 8 = 40. The percent sign uses the same value, although its font is smaller.
      const qreal baseline = height() - kGlow - digits.descent();
      QPainterPath number;
      number.addText(kGlow, baseline, numberFont(), QString::number(percent_));
      const QColor cyan = consoleColor(Color::cmyCyan());
      // The glow goes down first, so the solid digits cover its middle and stay crisp.
      paintSoftShadow(painter, number, withAlpha(cyan, 0.7), 10);
      painter.fillPath(number, cyan);
      painter.setFont(signFont());
      painter.setPen(consoleColor(Color::graphite350()));
      painter.drawText(
          QPointF(kGlow + digits.horizontalAdvance(QString::number(percent_)) + 2, baseline),
          QStringLiteral("%"));
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, cache_);
  }

 private:
  // Room kept around the text on the left, right and bottom; the width and baseline calculations
  // both count on it.
  static constexpr qreal kGlow = 8;
  static QFont numberFont() { return monoFont(38, QFont::Bold); }
  static QFont signFont() { return monoFont(20, QFont::Normal); }

  int percent_ = -1;
  QPixmap cache_;
};

InProgressPanel::InProgressPanel(ProgressFrameClock& frames, JobLogRows::Source events,
                                 UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), defaults_(defaults) {
  setFixedWidth(panelWidth);
  // Promises Qt that every exposed pixel gets painted, so no background is cleared first.
  // paintEvent keeps the promise by filling the whole dirty rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* column = new QVBoxLayout(this);
  // One point inside the cyan border the panel draws.
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);

  titleBar_ = new TitleBar(frames, this);
  column->addWidget(titleBar_);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(32, 28, 32, 28);
  body->setSpacing(28);
  body->setAlignment(Qt::AlignTop);
  auto* thumbFrame = new QWidget(this);
  thumbFrame->setObjectName(QStringLiteral("thumbFrame"));
  // The id selector ties the fill and border to this frame by its object name; a bare declaration
  // would also apply to the thumbnail inside.
  thumbFrame->setStyleSheet(QStringLiteral(
      "#thumbFrame { background: rgb(20, 20, 27); border: 1px solid rgb(42, 42, 54); }"));
  auto* thumbBox = new QVBoxLayout(thumbFrame);
  thumbBox->setContentsMargins(10, 10, 10, 10);
  miniSheet_ = new MiniSheetThumb(frames, 0.22, thumbFrame);
  thumbBox->addWidget(miniSheet_);
  body->addWidget(thumbFrame, 0, Qt::AlignTop);

  auto* details = new QVBoxLayout;
  details->setSpacing(0);
  ConsoleLabel::Look titleLook;
  titleLook.font = consoleDisplayFont(56);
  // Only a starting accent: setValues() replaces it with red on an error. Having one from the
  // start gives the title its hero margin from the first layout.
  titleLook.heroAccent = Color::cmyMagenta();
  titleLook.minimumScale = 0.5;
  title_ = new ConsoleLabel(titleLook, this);
  details->addWidget(title_);
  details->addSpacing(0);
  ConsoleLabel::Look statusLook;
  statusLook.font = tracked(monoFont(11, QFont::Normal), 0.6);
  statusLook.color = consoleColor(Color::graphite350());
  statusLook.minimumScale = 0.6;
  status_ = new ConsoleLabel(statusLook, this);
  details->addWidget(status_);
  details->addSpacing(22);
  auto* progressRow = new QHBoxLayout;
  // This comes to 0. The gap seen before the bar is the glow room that the readout keeps at its
  // right side.
  progressRow->setSpacing(14 - 8 - 6);
  percent_ = new PercentReadout(this);
  progressRow->addWidget(percent_, 0, Qt::AlignBottom);
  bar_ = new JobProgressBar(frames, consoleColor(Color::cmyYellow()), 10, this);
  // The stretch of 1 gives the bar all the width the readout leaves.
  progressRow->addWidget(bar_, 1, Qt::AlignBottom);
  details->addLayout(progressRow);
  details->addSpacing(20);
  phaseTrack_ = new PhaseTrackView(frames, this);
  details->addWidget(phaseTrack_, 0, Qt::AlignLeft);
  details->addStretch(1);
  body->addLayout(details, 1);
  column->addLayout(body);

  // The box carries the log's margins, so hiding the box removes them too and the footer moves up
  // without a gap.
  logBox_ = new QWidget(this);
  auto* logLayout = new QVBoxLayout(logBox_);
  logLayout->setContentsMargins(32, 0, 32, 24);
  log_ = new JobLogConsole(std::move(events), frames, logBox_);
  logLayout->addWidget(log_);
  column->addWidget(logBox_);

  auto* footer = new Band(consoleColor(Color::graphite950()), consoleColor(Color::graphite800()),
                          Qt::TopEdge, this);
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(32 - 4, 14 - 4, 32 - 4, 14 - 4);
  footerRow->setSpacing(8 - 8);
  logButton_ = new ProgressConsoleButton(logLook(false), footer);
  logButton_->setToolTip(QStringLiteral("Toggle log Ctrl-L"));
  ProgressConsoleButton::Look exportLook;
  exportLook.title = QStringLiteral("EXPORT LOG");
  exportLook.systemImage = QStringLiteral("square.and.arrow.up");
  exportLook.minHeight = 22;
  exportButton_ = new ProgressConsoleButton(exportLook, footer);
  exportButton_->setToolTip(QStringLiteral("Save the current job log to a text file"));
  closeButton_ = new ProgressConsoleButton(
      ProgressConsoleButton::capsuleLook(QStringLiteral("Close"), Color::cmyCyan(), true, 18, 7),
      footer);
  closeButton_->setToolTip(QStringLiteral("Dismiss this overlay without canceling the print"));
  cancelButton_ =
      new ProgressConsoleButton(ProgressConsoleButton::capsuleLook(
                                    QStringLiteral("CANCEL JOB"), Color::cmyMagenta(), true, 18, 7),
                                footer);
  cancelButton_->setToolTip(QStringLiteral("Cancel this print job"));
  footerRow->addWidget(logButton_);
  footerRow->addWidget(exportButton_);
  footerRow->addStretch(1);
  footerRow->addWidget(closeButton_);
  footerRow->addSpacing(15 - 8);
  footerRow->addWidget(cancelButton_);
  column->addWidget(footer);

  connect(logButton_, &QAbstractButton::clicked, this, &InProgressPanel::toggleLog);
  // These three signals only pass the request on; the panel neither hides itself nor touches the
  // job.
  connect(exportButton_, &QAbstractButton::clicked, this, &InProgressPanel::exportRequested);
  connect(closeButton_, &QAbstractButton::clicked, this, &InProgressPanel::closeRequested);
  connect(cancelButton_, &QAbstractButton::clicked, this, &InProgressPanel::cancelRequested);
  auto* logShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
  connect(logShortcut, &QShortcut::activated, this, &InProgressPanel::toggleLog);
  auto* cancelShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this);
  connect(cancelShortcut, &QShortcut::activated, this, &InProgressPanel::cancelRequested);
  // Listens to the store rather than to the button, so a change of the setting made elsewhere also
  // reaches this panel.
  connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
    if (key == QLatin1String(logVisibleKey)) applyLogVisibility();
  });

  // Created after the other children so that it is stacked above them. The panel owns it as its
  // parent, and no pointer is kept.
  new ConsoleScreenOverlay(frames, this);
  applyLogVisibility();
  // Fills the widgets from the default values, so that no label is blank before the first real
  // update.
  setValues(values_);
}

void InProgressPanel::setValues(const PrintProgressValues& values) {
  // hasValues_ lets the constructor's call through, where values_ is compared with itself and
  // would otherwise count as unchanged.
  if (hasValues_ && values == values_) return;
  hasValues_ = true;
  values_ = values;
  title_->setText(jobPhaseLabel(values.phase).toUpper());
  title_->setHeroAccent(values.phase == JobPhase::error ? Color::signalRed() : Color::cmyMagenta());
  status_->setText(statusLineText(values.statusMessage));
  // The readout gets a whole percent and redraws only when that changes, while the bar gets the
  // unrounded progress and can move between percents.
  percent_->setPercent(wholePercent(values.progress));
  bar_->setProgress(values.progress);
  phaseTrack_->setPhase(values.phase, values.supportsCut);
  miniSheet_->setJob(values.phase, values.statusMessage);
}

void InProgressPanel::setPicture(MiniSheetThumb::Picture picture) {
  miniSheet_->setPicture(std::move(picture));
}

void InProgressPanel::syncLog() {
  log_->sync();
  // Counted after the sync, so the first event to arrive enables the export in the same call.
  exportButton_->setEnabled(log_->rows().eventCount() > 0);
}

bool InProgressPanel::logVisible() const {
  // A setting that was never stored reads as false, so the log starts hidden.
  return defaults_.boolean(logVisibleKey).value_or(false);
}

void InProgressPanel::toggleLog() {
  // Stored at once, so the choice holds for later jobs and launches; the stored change
  // shows or hides the log.
  defaults_.setBool(logVisibleKey, !logVisible());
}

void InProgressPanel::applyLogVisibility() {
  const bool shown = logVisible();
  // Button and box are set from one reading of the setting and so stay in step.
  logButton_->setLook(logLook(shown));
  logBox_->setVisible(shown);
}

QString InProgressPanel::titleText() const {
  return title_->text();
}

QString InProgressPanel::statusText() const {
  return status_->text();
}

QString InProgressPanel::percentText() const {
  return QString::number(percent_->percent()) + QLatin1Char('%');
}

QString InProgressPanel::clockText() const {
  // Computed from the clock at the time of the call, so it can be ahead of the text last painted.
  return titleBar_->clockText();
}

// Every show event restarts the count, so hiding the panel and showing it again begins from zero.
void InProgressPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The clock counts from when this panel appeared, not from the job's start.
  titleBar_->restart();
}

void InProgressPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The border is laid out from the full rectangle and only the fill follows the dirty part;
  // passing the dirty part as bounds would draw a cyan frame around each repainted area.
  paintConsolePanel(painter, event->rect(), rect());
}

}  // namespace glimra

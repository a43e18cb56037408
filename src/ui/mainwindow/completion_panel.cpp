/*
 * Builds and paints the panel shown when a print job has finished: a fixed column of heading,
 * check mark, large word, two lines of text, a picture of the sheet and two buttons. The
 * constructor makes all of it once; afterwards setValues changes only the two lines and setPicture
 * only the sheet. The panel does not act on its buttons itself but passes their clicks on as
 * signals. The child widgets belong to the panel, so members are kept only for those that are
 * reached again later.
 */
#include "ui/mainwindow/completion_panel.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/kit/fitted_text.h"
#include "ui/kit/soft_shadow.h"
#include "ui/kit/symbol_image.h"
#include "ui/mainwindow/console_label.h"
#include "ui/mainwindow/console_screen_overlay.h"
#include "ui/mainwindow/console_style.h"
#include "ui/mainwindow/print_progress_texts.h"
#include "ui/mainwindow/progress_console_button.h"

namespace glimra {

// The round cyan badge with its check mark and glow.
class CompletionPanel::Badge : public QWidget {
 public:
  explicit Badge(QWidget* parent) : QWidget(parent) {
    // A widget cannot paint outside its own rectangle, so the 80 pixel circle gets a margin of 24
    // on each side for its glow, 128 in all.
    setFixedSize(80 + 2 * kGlow, 80 + 2 * kGlow);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(kGlow, kGlow, 80, 80));
    QColor glow = consoleColor(Color::cmyCyan());
    glow.setAlphaF(0.8);
    // The glow goes first: painted later, it would tint the edge of the disc.
    paintSoftShadow(painter, circle, glow, 20);
    painter.fillPath(circle, consoleColor(Color::cmyCyan()));
    // Asked for at the screen's pixel ratio so that it stays sharp on dense displays. The offset
    // of 23 centres it: 23 + 34 + 23 = 80.
    const QImage check = symbolImage(QStringLiteral("checkmark"), 34,
                                     consoleColor(Color::graphite925()), devicePixelRatioF());
    painter.drawImage(QRectF(kGlow + 23, kGlow + 23, 34, 34), check);
  }

 private:
  static constexpr int kGlow = 24;
};

// The finished sheet, tilted by -1.5 degrees over a hard cyan shadow; it never moves.
class CompletionPanel::FinishedSheet : public QWidget {
 public:
  explicit FinishedSheet(QWidget* parent) : QWidget(parent) {
    setPicture(MiniSheetThumb::placeholderPicture());
  }

  void setPicture(MiniSheetThumb::Picture picture) {
    if (picture == picture_) return;
    picture_ = std::move(picture);
    // The widget follows the scaled sheet, with 16 pixels to spare for the tilt and the shadow: a
    // sheet 1010 wide scales to 222.2, is rounded up to 223 and gives a width of 239.
    setFixedSize(qCeil(picture_.sheet.width() * kScale) + 16,
                 qCeil(picture_.sheet.height() * kScale) + 16);
    // A new picture of the same size changes no geometry, so the repaint has to be asked for.
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF sheet = picture_.sheet * kScale;
    // Moving to the middle, turning, then moving back by half the sheet turns it about its own
    // centre. The 2.5 is half the shadow's offset of 5, which centres sheet and shadow together as
    // a pair.
    painter.translate(width() / 2.0 - 2.5, height() / 2.0 - 2.5);
    painter.rotate(-1.5);
    painter.translate(-sheet.width() / 2, -sheet.height() / 2);
    painter.fillRect(QRectF(QPointF(5, 5), sheet), consoleColor(Color::cmyCyan()));
    MiniSheetThumb::paint(painter, picture_, kScale, JobPhase::done, {}, 0);
  }

 private:
  static constexpr double kScale = 0.22;
  MiniSheetThumb::Picture picture_;
};

CompletionPanel::CompletionPanel(ProgressFrameClock& frames, QWidget* parent) : QWidget(parent) {
  setFixedWidth(panelWidth);
  // Qt no longer clears the background, so paintEvent has to cover the whole exposed area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(44, 40, 44, 40);
  // The layout adds no gaps of its own; the spacings between the rows are the explicit ones below.
  column->setSpacing(0);

  ConsoleLabel::Look eyebrow;
  QFont eyebrowFont = monoFont(10, QFont::DemiBold);
  eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
  eyebrow.font = eyebrowFont;
  eyebrow.color = consoleColor(Color::cmyCyan());
  QColor eyebrowGlow = eyebrow.color;
  eyebrowGlow.setAlphaF(0.6);
  eyebrow.glow = eyebrowGlow;
  eyebrow.alignment = Qt::AlignHCenter;
  auto* heading = new ConsoleLabel(eyebrow, this);
  heading->setText(QStringLiteral("JOB COMPLETE"));
  column->addWidget(heading, 0, Qt::AlignHCenter);
  column->addSpacing(0);
  column->addWidget(new Badge(this), 0, Qt::AlignHCenter);
  column->addSpacing(0);

  ConsoleLabel::Look hero;
  QFont heroFont = consoleDisplayFont(92);
  // Negative spacing pulls the large letters closer together.
  heroFont.setLetterSpacing(QFont::AbsoluteSpacing, -5);
  hero.font = heroFont;
  hero.heroAccent = Color::cmyMagenta();
  hero.alignment = Qt::AlignHCenter;
  auto* done = new ConsoleLabel(hero, this);
  done->setText(QStringLiteral("Done."));
  column->addWidget(done, 0, Qt::AlignHCenter);
  column->addSpacing(0);

  ConsoleLabel::Look sentence;
  sentence.font = systemFont(14, QFont::Normal);
  sentence.color = consoleColor(Color::graphite200());
  sentence.alignment = Qt::AlignHCenter;
  // Gets its text from setValues, as does the summary below.
  sentence_ = new ConsoleLabel(sentence, this);
  column->addWidget(sentence_, 0, Qt::AlignHCenter);
  column->addSpacing(4);

  ConsoleLabel::Look summary;
  QFont summaryFont = monoFont(10, QFont::Normal);
  summaryFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  summary.font = summaryFont;
  summary.color = consoleColor(Color::graphite350());
  summary.alignment = Qt::AlignHCenter;
  summary_ = new ConsoleLabel(summary, this);
  column->addWidget(summary_, 0, Qt::AlignHCenter);
  column->addSpacing(28 - 8);

  sheet_ = new FinishedSheet(this);
  column->addWidget(sheet_, 0, Qt::AlignHCenter);
  column->addSpacing(28 - 8);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(15 - 8);
  // Equal stretches on both sides keep the two buttons together in the middle.
  buttons->addStretch(1);
  printAnother_ = new ProgressConsoleButton(
      ProgressConsoleButton::capsuleLook(QStringLiteral("PRINT ANOTHER"), Color::graphite350(),
                                         false, 22, 8),
      this);
  done_ = new ProgressConsoleButton(
      ProgressConsoleButton::capsuleLook(QStringLiteral("DONE"), Color::cmyCyan(), true, 22, 8),
      this);
  buttons->addWidget(printAnother_);
  buttons->addWidget(done_);
  buttons->addStretch(1);
  column->addLayout(buttons);

  connect(printAnother_, &QAbstractButton::clicked, this, &CompletionPanel::printAnotherRequested);
  connect(done_, &QAbstractButton::clicked, this, &CompletionPanel::doneRequested);
  // Made last, because a new child is stacked above the siblings that exist already. It is not
  // part of the column, and the panel owns it as its parent.
  new ConsoleScreenOverlay(frames, this);
}

void CompletionPanel::setValues(const PrintProgressValues& values) {
  // Both lines depend on whether the job could cut, so they are set together from the same values,
  // of which the panel keeps no copy.
  sentence_->setText(completionSentence(values.supportsCut));
  summary_->setText(completionSummary(values.stickerCount, values.supportsCut, values.mediaSize));
}

void CompletionPanel::setPicture(MiniSheetThumb::Picture picture) {
  sheet_->setPicture(std::move(picture));
}

QString CompletionPanel::sentenceText() const {
  return sentence_->text();
}

QString CompletionPanel::summaryText() const {
  return summary_->text();
}

void CompletionPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintConsolePanel(painter, event->rect(), rect());
}

}  // namespace glimra

/*
 * Stacks a backdrop, confetti and two centred panels, only one of which is meant to show at a
 * time. New values go to both panels, and the done phase decides which is visible. That choice is
 * not stored but read back from the completion panel's hidden flag. A resize, a layout request and
 * a swap of panels all end in placePanels(), which also tells the backdrop where the visible panel
 * lies.
 */
#include "ui/mainwindow/print_progress_sheet.h"

#include <QEvent>

#include "ui/mainwindow/completion_panel.h"
#include "ui/mainwindow/confetti_canvas.h"
#include "ui/mainwindow/console_backdrop.h"
#include "ui/mainwindow/in_progress_panel.h"

namespace glimra {
PrintProgressSheet::PrintProgressSheet(ProgressFrameClock& frames, JobLogRows::Source events,
                                       UserDefaults& defaults, QWidget* parent)
    : QWidget(parent),
      backdrop_(new ConsoleBackdrop(frames, this)),
      confetti_(new ConfettiCanvas(frames, this)),
      inProgress_(new InProgressPanel(frames, std::move(events), defaults, this)),
      completion_(new CompletionPanel(frames, this)) {
  // The backdrop covers all of it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // An explicit hide keeps these two from appearing along with the sheet, as child widgets
  // otherwise do.
  confetti_->hide();
  completion_->hide();
  connect(inProgress_, &InProgressPanel::closeRequested, this, &PrintProgressSheet::closeRequested);
  connect(inProgress_, &InProgressPanel::cancelRequested, this,
          &PrintProgressSheet::cancelRequested);
  connect(inProgress_, &InProgressPanel::exportRequested, this,
          &PrintProgressSheet::exportRequested);
  connect(completion_, &CompletionPanel::printAnotherRequested, this,
          &PrintProgressSheet::printAnotherRequested);
  connect(completion_, &CompletionPanel::doneRequested, this, &PrintProgressSheet::doneRequested);
}

void PrintProgressSheet::setValues(const PrintProgressValues& values) {
  const bool done = values.phase == JobPhase::done;
  inProgress_->setValues(values);
  completion_->setValues(values);
  if (done != showsCompletion()) {
    // The panels trade places; the confetti falls only behind the completion panel.
    inProgress_->setVisible(!done);
    completion_->setVisible(done);
    confetti_->setVisible(done);
    // The backdrop must learn the geometry of the panel that now shows; the swap itself resizes
    // nothing here.
    placePanels();
  }
}

void PrintProgressSheet::setPicture(const MiniSheetThumb::Picture& picture) {
  inProgress_->setPicture(picture);
  completion_->setPicture(picture);
}

void PrintProgressSheet::syncLog() {
  inProgress_->syncLog();
}

void PrintProgressSheet::setUnderlay(const QImage& window) {
  backdrop_->setUnderlay(window);
}

bool PrintProgressSheet::showsCompletion() const {
  // isHidden() is the panel's own flag, so the answer holds while the sheet is off screen, where
  // isVisible() would be false.
  return !completion_->isHidden();
}

QWidget& PrintProgressSheet::visiblePanel() const {
  return showsCompletion() ? static_cast<QWidget&>(*completion_) : *inProgress_;
}

void PrintProgressSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  backdrop_->setGeometry(rect());
  confetti_->setGeometry(rect());
  placePanels();
}

bool PrintProgressSheet::event(QEvent* event) {
  // No QLayout manages the panels, so the request a child posts when its size hint changes is
  // answered here.
  if (event->type() == QEvent::LayoutRequest) placePanels();
  return QWidget::event(event);
}

void PrintProgressSheet::placePanels() {
  // The hidden panel is placed too, so it is already in position when it is shown.
  for (QWidget* panel : {static_cast<QWidget*>(inProgress_), static_cast<QWidget*>(completion_)}) {
    // The panels have a fixed width; their height follows what they hold.
    const QSize shown(panel->minimumWidth(),
                      panel->sizeHint().expandedTo(panel->minimumSizeHint()).height());
    // A panel 400 wide in a sheet 1000 wide starts at x = 300; in a narrower sheet the offset
    // turns negative and both sides overflow equally.
    const QRect place(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                      shown);
    if (panel->geometry() != place) panel->setGeometry(place);
  }
  inProgress_->raise();
  completion_->raise();
  backdrop_->setPanel(visiblePanel().geometry(), showsCompletion());
}

}  // namespace glimra

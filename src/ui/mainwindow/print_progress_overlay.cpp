/*
 * Lays the print progress sheet over its parent widget and keeps it in step with the print queue.
 * Signals from the queue and the app state mark a refresh, which reads the state anew, hands
 * values, picture and log to the sheet, and shows or hides the layer. The sheet's buttons come
 * back as signals and act on the queue. Closing just clears the queue's show flag; the layer
 * itself hides in the refresh that follows.
 */
#include "ui/mainwindow/print_progress_overlay.h"

#include <QDateTime>
#include <QEvent>

#include "state/app_state.h"
#include "ui/kit/refresh_once.h"
#include "ui/mainwindow/console_backdrop.h"
#include "ui/mainwindow/print_progress_sheet.h"
#include "ui/mainwindow/print_progress_texts.h"
#include "ui/mainwindow/print_progress_values.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra {

// The parent must not be null: its event filter and size are used below. The state is held by
// reference and must outlive this widget.
PrintProgressOverlay::PrintProgressOverlay(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      frames_(new ProgressFrameClock(state.clock(), Clock::Duration(16), this)),
      refresh_(new RefreshOnce([this] { refresh(); }, this)) {
  // The sheet's backdrop covers all of it: the window below is not drawn while it is up.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // An explicit hide keeps Qt from showing this child along with its parent, and makes isHidden()
  // true for the first refresh.
  hide();
  PrintQueue& queue = state_.printQueue();
  sheet_ = new PrintProgressSheet(
      *frames_, [&queue]() -> const std::vector<JobEvent>& { return queue.jobEvents(); },
      state_.defaults(), this);
  connect(sheet_, &PrintProgressSheet::closeRequested, this, &PrintProgressOverlay::close);
  connect(sheet_, &PrintProgressSheet::cancelRequested, this, &PrintProgressOverlay::cancel);
  connect(sheet_, &PrintProgressSheet::exportRequested, this, &PrintProgressOverlay::exportLog);
  connect(sheet_, &PrintProgressSheet::printAnotherRequested, this,
          &PrintProgressOverlay::printAnother);
  connect(sheet_, &PrintProgressSheet::doneRequested, this, &PrintProgressOverlay::dismiss);

  for (const auto signal : {&PrintQueue::showProgressChanged, &PrintQueue::jobPhaseChanged,
                            &PrintQueue::jobProgressChanged, &PrintQueue::jobStatusMessageChanged,
                            &PrintQueue::jobEventsChanged, &PrintQueue::printQueueChanged,
                            &PrintQueue::visiblePrintJobIDChanged}) {
    connect(&queue, signal, refresh_, &RefreshOnce::mark);
  }
  connect(&state_, &AppState::placementsChanged, refresh_, &RefreshOnce::mark);
  connect(&state_, &AppState::sheetSettingsChanged, refresh_, &RefreshOnce::mark);

  // No layout manages this layer, so it watches the parent's resizes to go on covering it.
  parent->installEventFilter(this);
  setGeometry(parent->rect());
  sheet_->setGeometry(rect());
  // Picks up a state that was there before the connections were made.
  refresh_->mark();
}

PrintProgressOverlay::~PrintProgressOverlay() = default;

PrintProgressValues PrintProgressOverlay::valuesOf(const AppState& state) {
  const PrintQueue& queue = state.printQueue();
  PrintProgressValues values;
  values.phase = queue.jobPhase();
  values.progress = queue.jobProgress();
  values.statusMessage = queue.jobStatusMessage();
  values.mediaSize = mediaSizeText(state.sheetSettings());
  const PrintQueueJob* visible = nullptr;
  // Stays null when no job is chosen or the chosen one is not in the queue. Sticker count and
  // cutting then come from the sheet being edited rather than from a job.
  if (const auto& id = queue.visiblePrintJobID()) {
    for (const PrintQueueJob& job : queue.printQueue()) {
      if (job.id == *id) {
        visible = &job;
        break;
      }
    }
  }
  if (visible != nullptr) {
    values.stickerCount = visible->stickerCount;
    values.supportsCut = visible->supportsCut;
  } else {
    values.stickerCount = static_cast<int>(state.placements().size());
    values.supportsCut = state.sheetSupportsCut();
  }
  return values;
}

void PrintProgressOverlay::close() {
  // The job goes on running.
  state_.printQueue().setShowProgress(false);
}

void PrintProgressOverlay::cancel() {
  state_.printQueue().cancelVisiblePrintJob();
}

void PrintProgressOverlay::exportLog() {
  exportPrintLog(state_.dialogs(), state_.printQueue().jobEvents(), QDateTime::currentDateTime());
}

void PrintProgressOverlay::printAnother() {
  PrintQueue& queue = state_.printQueue();
  // The choice is made once and decides both steps: with a printer the job is queued, without one
  // the picker opens. The progress layer closes in either case.
  const std::optional<DiscoveredDevice> printer = queue.choosePrinterForNextJob();
  if (printer) queue.enqueuePrintJob(printer);
  queue.setShowProgress(false);
  // Nothing to print on: the picker, as the print button does, over the canvas the sheet
  // no longer hides.
  if (!printer) state_.setShowDevicePicker(true);
}

void PrintProgressOverlay::dismiss() {
  state_.printQueue().setShowProgress(false);
}

void PrintProgressOverlay::refresh() {
  if (!state_.printQueue().showProgress()) {
    hide();
    return;
  }
  // isHidden() tells an explicit hide from a parent that is merely not visible, so a refresh in a
  // hidden window does not count as a new appearance.
  const bool appearing = isHidden();
  if (appearing && parentWidget() != nullptr) {
    // The window as it stands, for the frosted backdrop; taken while this layer is hidden.
    sheet_->setUnderlay(ConsoleBackdrop::underlayOf(*parentWidget()));
  }
  const PrintProgressValues values = valuesOf(state_);
  // Falling confetti wants every frame the screen shows; the console's slow beam, stripes
  // and pulses look the same at 25 frames a second, for far less work.
  frames_->setInterval(values.phase == JobPhase::done ? Clock::Duration(16) : Clock::Duration(40));
  // Filled before show(), so the first frame painted already has the current content.
  sheet_->setValues(values);
  sheet_->setPicture(MiniSheetThumb::pictureOf(state_.sheetScene()));
  sheet_->syncLog();
  if (appearing) {
    show();
    // Puts the layer above sibling widgets that were added or raised since.
    raise();
  }
}

bool PrintProgressOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) {
    // By the time Qt delivers the resize event the parent has its new size. The layer goes first,
    // as the sheet is fitted to the layer's own rectangle.
    setGeometry(parentWidget()->rect());
    sheet_->setGeometry(rect());
  }
  // The resize is not swallowed here, so the parent still handles it itself.
  return QWidget::eventFilter(watched, event);
}

void PrintProgressOverlay::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Starting and stopping with the show and hide events also covers the parent being hidden, as Qt
  // then sends a hide event to its visible children.
  frames_->start();
}

void PrintProgressOverlay::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  frames_->stop();
}

}  // namespace glimra

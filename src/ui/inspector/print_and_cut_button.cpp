/*
 * Draws one capsule with a print part on the left and a copies stepper on the right, and handles
 * their mouse and keyboard input. Clicks on the print part, its keys and Ctrl+P end in handleTap,
 * which opens the device picker, queues a job or runs the fallback action. Stepping and typing
 * both write the copies into the sheet settings, so the count is kept in the app state rather than
 * here. The area functions derive their rectangles from the current size and serve painting and
 * hit testing alike, which keeps the two aligned.
 */
#include "ui/inspector/print_and_cut_button.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimer>
#include <chrono>

#include "state/app_state.h"
#include "ui/inspector/copies_key_stop.h"
#include "ui/inspector/copies_text.h"
#include "ui/inspector/device_status_summary.h"
#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/key_step.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

// Holding a stepper button changes the count at once, again after 350 ms and then every 70 ms:
// from 1 copy it reaches 2 at the press, 3 at 350 ms, 4 at 420 and 5 at 490.
constexpr Clock::Duration kRepeatDelay = std::chrono::milliseconds(350);
constexpr Clock::Duration kRepeatInterval = std::chrono::milliseconds(70);
// Margin, minus, gap, number, gap, plus, margin: 80 in all. minusArea, numberArea and plusArea
// repeat these numbers, so a change here has to be made there too.
constexpr int kStepperWidth = 5 + 20 + 3 + 24 + 3 + 20 + 5;
constexpr int kHeight = 40;
constexpr qreal kCornerRadius = 13;
// The title shrinks down to this scale before anything else gives way.
constexpr double kTitleMinimumScale = 0.8;

QColor alpha(QColor color, qreal value) {
  color.setAlphaF(value);
  return color;
}

}  // namespace

PrintAndCutButton::PrintAndCutButton(AppState& state, std::function<void()> action, QWidget* parent)
    : QWidget(parent),
      state_(state),
      action_(std::move(action)),
      field_(new QLineEdit(this)),
      copiesStop_(new CopiesKeyStop([this] { return ink(); }, this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  field_->setFont(monoFont(11, QFont::Bold));
  field_->setAlignment(Qt::AlignCenter);
  field_->setFrame(false);
  field_->hide();
  // The field emits this on Return and also when it loses the focus. The flag limits the commit to
  // an edit that is still open.
  connect(field_, &QLineEdit::editingFinished, this, [this] {
    if (editingCopies_) commitCopiesText();
  });
  // Lets eventFilter see Escape before the field handles it.
  field_->installEventFilter(this);
  // Steps from the keys do not use the repeat timer. The limit is checked here because applyStep
  // does not check it.
  connect(copiesStop_, &CopiesKeyStop::stepped, this, [this](int step) {
    if (!atLimit(step)) applyStep(step);
  });
  connect(copiesStop_, &CopiesKeyStop::editRequested, this, &PrintAndCutButton::editCopiesFromKeys);
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
  // The shortcut works wherever the focus is in the window, so it can fire while there is nothing
  // to print; handleTap checks canPrint_ itself.
  shortcut->setContext(Qt::WindowShortcut);
  connect(shortcut, &QShortcut::activated, this, &PrintAndCutButton::handleTap);
}

PrintAndCutButton::~PrintAndCutButton() {
  // A scheduled repeat captures this widget, so it has to be stopped before the widget goes.
  stopRepeat();
}

void PrintAndCutButton::setCanPrint(bool canPrint) {
  if (canPrint == canPrint_) return;
  canPrint_ = canPrint;
  // As a disabled button, the print part is no Tab stop while there is nothing to print; keys it
  // held go on to the copies.
  setFocusPolicy(canPrint ? Qt::TabFocus : Qt::NoFocus);
  if (!canPrint && hasFocus()) copiesStop_->setFocus(Qt::OtherFocusReason);
  update();
}

// A connected printer is enough, and without one a selectable printer will do. Both title and
// handleTap ask here, so the label and what a tap does agree.
bool PrintAndCutButton::printerIsReady() const {
  if (std::holds_alternative<PrinterState::Connected>(state_.printer().value)) return true;
  return !uniquePrinters(state_.selectablePrinters()).empty();
}

QString PrintAndCutButton::title() const {
  if (!printerIsReady()) return QStringLiteral("Connect Printer");
  return state_.sheetSupportsCut() ? QStringLiteral("Print & Cut") : QStringLiteral("Print");
}

std::int64_t PrintAndCutButton::displayedCopies() const {
  return clampedCopies(state_.sheetSettings().sheetCopies);
}

// Without a ready printer a tap opens the picker and queues nothing. With one, the queue chooses
// the printer for the job; when it names none, the action given to the constructor runs instead,
// if there is one.
void PrintAndCutButton::handleTap() {
  if (!canPrint_) return;
  if (!printerIsReady()) {
    state_.setShowDevicePicker(true);
    return;
  }
  if (const auto printer = state_.printQueue().choosePrinterForNextJob()) {
    state_.printQueue().enqueuePrintJob(*printer);
  } else if (action_) {
    action_();
  }
}

QWidget* PrintAndCutButton::copiesKeyStop() const {
  return copiesStop_;
}

// The common start of editing by mouse and by keys. The focus is left to the callers, as one sets
// it later and the other at once.
void PrintAndCutButton::showCopiesField(const QString& text) {
  field_->setText(text);
  field_->setGeometry(numberArea().adjusted(0, 8, 0, -8));
  editingCopies_ = true;
  field_->show();
  update();
}

void PrintAndCutButton::beginEditingCopies() {
  showCopiesField(QString::number(displayedCopies()));
  // Focus follows on the next turn, once the field is shown.
  QTimer::singleShot(0, field_, [this] { field_->setFocus(Qt::MouseFocusReason); });
}

// Text typed on the key stop becomes the field's first content, so the key that opened the field
// is not lost. Without any, the current count is shown.
void PrintAndCutButton::editCopiesFromKeys(const QString& typed) {
  if (editingCopies_) return;
  showCopiesField(typed.isEmpty() ? QString::number(displayedCopies()) : typed);
  field_->setFocus(Qt::OtherFocusReason);
  // What is typed next replaces the number shown.
  if (typed.isEmpty()) field_->selectAll();
}

void PrintAndCutButton::endEditingCopies() {
  // Cleared before the focus moves or the field hides: either can make the field emit
  // editingFinished, which would commit again, or commit a text that Escape had just discarded.
  editingCopies_ = false;
  // Typing ended with a key in the field: the keys stay with the copies instead of passing on
  // with the hidden field. When the focus went elsewhere, it stays there.
  if (field_->hasFocus()) copiesStop_->setFocus(Qt::OtherFocusReason);
  field_->hide();
  update();
}

// The settings are copied, changed in one value and set as a whole, so the other sheet settings
// keep their values.
void PrintAndCutButton::commitCopiesText() {
  const std::int64_t copies = parseCopiesText(field_->text(), state_.sheetSettings().sheetCopies);
  endEditingCopies();
  SheetSettings settings = state_.sheetSettings();
  settings.sheetCopies = copies;
  state_.setSheetSettings(std::move(settings));
}

bool PrintAndCutButton::eventFilter(QObject* watched, QEvent* event) {
  // Escape leaves the copies as they were; the field itself would keep typing.
  if (watched == field_ && editingCopies_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    endEditingCopies();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Minus is at its limit at 1 copy and plus at 99. Painting, the mouse and the keys share this
// check.
bool PrintAndCutButton::atLimit(int step) const {
  const std::int64_t copies = state_.sheetSettings().sheetCopies;
  return step < 0 ? copies < 2 : copies > 98;
}

void PrintAndCutButton::applyStep(int step) {
  SheetSettings settings = state_.sheetSettings();
  settings.sheetCopies = clampedCopies(settings.sheetCopies + step);
  state_.setSheetSettings(std::move(settings));
}

void PrintAndCutButton::pressStepper(int step) {
  // A pending repeat also blocks a new press: a second timer would overwrite the handle of the
  // first, which could then no longer be stopped.
  if (atLimit(step) || repeatTimer_) return;
  applyStep(step);
  scheduleRepeat(step, kRepeatDelay);
}

// Each timer runs once and schedules the next, until stopRepeat breaks the chain. The handle is
// cleared first because its timer has already fired. At a limit the chain goes on, and the clamp
// in applyStep holds the count.
void PrintAndCutButton::scheduleRepeat(int step, Clock::Duration delay) {
  repeatTimer_ = state_.clock().schedule(delay, [this, step] {
    repeatTimer_.reset();
    applyStep(step);
    scheduleRepeat(step, kRepeatInterval);
  });
}

void PrintAndCutButton::releaseStepper() {
  stopRepeat();
}

void PrintAndCutButton::stopRepeat() {
  if (repeatTimer_) state_.clock().stop(*repeatTimer_);
  repeatTimer_.reset();
}

QRect PrintAndCutButton::stepperArea() const {
  return {width() - kStepperWidth, 0, kStepperWidth, height()};
}

// Leaves one column free before the stepper for the divider. At a width of 260 the print part
// covers 0 to 178, the divider 179, and the stepper starts at 180.
QRect PrintAndCutButton::printArea() const {
  return {0, 0, width() - kStepperWidth - 1, height()};
}

QRect PrintAndCutButton::minusArea() const {
  return {width() - kStepperWidth + 5, (height() - 28) / 2, 20, 28};
}

// QRect::right() is the last column inside, hence the + 1 before the gap of 3. At a width of 260
// minus covers 185 to 204, the number 208 to 231, and plus starts at 235.
QRect PrintAndCutButton::numberArea() const {
  return {minusArea().right() + 1 + 3, 0, 24, height()};
}

QRect PrintAndCutButton::plusArea() const {
  return {numberArea().right() + 1 + 3, (height() - 28) / 2, 20, 28};
}

// The hint shows if the title, shrunk as far as allowed, still leaves room for it. A title of 100
// at scale 0.8 needs 80, so with a hint of 40 it takes a room of 120.
bool printKeyHintFits(double titleWidth, double room, double hintWidth, double minimumScale) {
  return titleWidth * minimumScale <= room - hintWidth;
}

QSize PrintAndCutButton::sizeHint() const {
  return {260, kHeight};
}

// The stepper acts on the press, so that holding it can repeat. The print part only notes the
// press and waits for the release.
void PrintAndCutButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  if (minusArea().contains(at)) {
    pressStepper(-1);
  } else if (plusArea().contains(at)) {
    pressStepper(1);
  } else if (numberArea().contains(at)) {
    if (!editingCopies_) beginEditingCopies();
  } else if (printArea().contains(at)) {
    pressingPrint_ = true;
  }
}

void PrintAndCutButton::mouseReleaseEvent(QMouseEvent* event) {
  // Stops the repeat wherever the pointer is released, even off the button it started on. Printing
  // needs both the press and the release on the print part, so dragging away cancels it.
  releaseStepper();
  const bool wasPressing = pressingPrint_;
  pressingPrint_ = false;
  if (wasPressing && printArea().contains(event->position().toPoint())) handleTap();
}

void PrintAndCutButton::keyPressEvent(QKeyEvent* event) {
  // Only the print part's own keys: those its copies and their field leave pass by here too.
  if (!hasFocus() || !isPlainPress(*event)) return QWidget::keyPressEvent(event);
  // Held down, the key queues one sheet, not one per repeat.
  if (!event->isAutoRepeat()) handleTap();
}

// The fill turns from magenta to cyan under the pointer, so the ink changes with it. The copies'
// key stop gets its color from here too.
QColor PrintAndCutButton::ink() const {
  const Appearance appearance = appearanceOf(*this);
  if (hovered_) return Color::inkFixed().resolved(appearance);
  return appearance == Appearance::dark ? QColor(Qt::white)
                                        : Color::themeInk().resolved(appearance);
}

void PrintAndCutButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The stepper is placed from the right edge, so its key stop has to follow each change of width.
  copiesStop_->setGeometry(stepperArea());
}

void PrintAndCutButton::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void PrintAndCutButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void PrintAndCutButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  const bool dark = appearance == Appearance::dark;
  const QColor tint = (hovered_ ? Color::cmyCyan() : Color::cmyMagenta()).resolved(appearance);
  const QColor ink = this->ink();

  QPainterPath capsule;
  capsule.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.fillPath(capsule, alpha(tint, 0.92));
  // Inset by half a point with the radius reduced by the same half, 13 to 12.5, so the border
  // keeps an even width around the corners.
  QPainterPath inner;
  inner.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12.5, 12.5);
  painter.fillPath(insideBorderRing(capsule, inner), alpha(Qt::white, 0.35));

  // The print part, dimmed while there is nothing to print.
  const QRectF print = QRectF(printArea()).adjusted(12, 8, -8, -8);
  painter.setOpacity(canPrint_ ? 1 : 0.45);
  painter.drawImage(QRectF(print.left(), print.center().y() - 6, 12, 12),
                    symbols_.image(QStringLiteral("printer.fill"), 12, ink, devicePixelRatioF()));
  const QFont titleFont = systemFont(13, QFont::DemiBold);
  const QFont hintFont = monoFont(10, QFont::Medium);
  const QString hint = QStringLiteral("Ctrl+P");
  // The 10 added is the hint box's padding, 5 on each side of the text.
  const qreal hintWidth = QFontMetricsF(hintFont).horizontalAdvance(hint) + 10;
  const qreal titleLeft = print.left() + 12 + 7;
  // At a width of 260 the title starts at 31 and the part ends at 171, which leaves 140. A very
  // narrow widget gives 0 rather than a negative room.
  const qreal room = std::max<qreal>(0, print.right() - titleLeft);
  const bool showsHint = printKeyHintFits(QFontMetricsF(titleFont).horizontalAdvance(title()), room,
                                          hintWidth + 6, kTitleMinimumScale);
  const qreal titleRoom = showsHint ? room - hintWidth - 6 : room;
  const FittedText fitted = FittedText::fit(titleFont, title(), titleRoom, kTitleMinimumScale);
  // The width the title takes once fitted, so that the hint follows 6 after it instead of sitting
  // at the right edge.
  const qreal titleWidth =
      std::min(titleRoom, QFontMetricsF(titleFont).horizontalAdvance(fitted.text) * fitted.scale);
  painter.setPen(ink);
  fitted.draw(painter, titleFont, QRectF(titleLeft, print.top(), titleWidth + 1, print.height()),
              Qt::AlignLeft | Qt::AlignVCenter);
  if (showsHint) {
    const QRectF hintBox(titleLeft + titleWidth + 6, print.center().y() - 9, hintWidth, 18);
    QPainterPath hintShape;
    hintShape.addRoundedRect(hintBox, 3, 3);
    painter.fillPath(hintShape, alpha(Qt::white, 0.14));
    painter.setFont(hintFont);
    painter.drawText(hintBox, Qt::AlignCenter, hint);
  }
  // The dimming applies to the print part alone; the copies can be changed while there is nothing
  // to print.
  painter.setOpacity(1);

  const qreal dividerX = printArea().right() + 1;
  painter.fillRect(QRectF(dividerX, (height() - 20) / 2.0, 1, 20),
                   alpha(Qt::white, dark ? 0.22 : 0.28));

  for (const auto& [area, symbol, step] : {std::tuple{minusArea(), QStringLiteral("minus"), -1},
                                           std::tuple{plusArea(), QStringLiteral("plus"), 1}}) {
    painter.setOpacity(atLimit(step) ? 0.42 : 1);
    const QRectF box(area);
    painter.drawImage(QRectF(box.center().x() - 5, box.center().y() - 5, 10, 10),
                      symbols_.image(symbol, 10, ink, devicePixelRatioF()));
  }
  painter.setOpacity(1);
  // While editing, the field lies over this spot and shows the number itself.
  if (!editingCopies_) {
    painter.setFont(monoFont(11, QFont::Bold));
    painter.drawText(numberArea(), Qt::AlignCenter, QString::number(displayedCopies()));
  }
  // The ring keeps to the print part, inside the capsule: the copies have their own.
  QPainterPath printRing;
  printRing.addRoundedRect(QRectF(printArea()).adjusted(1, 1, -1, -1), kCornerRadius - 1,
                           kCornerRadius - 1);
  paintFocusRing(painter, *this, printRing, ink);
}

}  // namespace glimra

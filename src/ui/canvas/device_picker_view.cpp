/*
 * Draws a card over the canvas that lists the printers found over USB or Bluetooth and lets the
 * user add one or leave. DevicePickerFlow supplies the devices and takes the decisions; its
 * changed signal makes the view place its buttons and moving parts again, and painting, hit
 * testing and keyboard buttons take their rectangles from the same DevicePickerLayout. What stands
 * still is kept in one pixmap, redrawn when a value in Still changes, while two MotionPatch
 * children animate the spinner and the pulsing icon over a picture of what lies beneath. Showing
 * starts the frames and the flow and puts the canvas to rest; hiding undoes this, and must wake
 * the canvas before it hands the keys back.
 */
#include "ui/canvas/device_picker_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "ui/canvas/device_picker_key_button.h"
#include "ui/canvas/motion_patch.h"
#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/soft_shadow.h"
#include "ui/kit/symbol_image.h"

namespace glimra {
namespace {

constexpr double kCardRadius = 28;
// The sum follows what paintStill stacks: a gap of 48, the badge of 94, a gap of 16, the title of
// 26, a gap of 4, the subtitle of 34 and 24 below, 246 in all. A change to one of those offsets
// there needs the same change here.
constexpr double kHeaderHeight = 48 + 94 + 16 + 26 + 4 + 34 + 24;
// A gap of 24, the pulsing icon's 30, a gap of 12, the text's 34 and 24 below.
// DevicePickerLayout::of and paintStill repeat the same offsets.
constexpr double kEmptyHeight = 24 + 30 + 12 + 34 + 24;
constexpr double kFooterHeight = 12 + 30 + 12;
constexpr double kAddWidth = 68;
constexpr double kPillWidth = 96;
constexpr double kCardWidth = DevicePickerLayout::kCardWidth;
// The narrowest card still holds the title, the two transport chips and Continue.
constexpr double kMinimumCardWidth = 340;
// It gives way to the minimum width: a view of 360 leaves 328 between the margins, the card still
// takes 340, and 10 remain on either side.
constexpr double kNarrowMargin = 16;
constexpr double kPulseSymbolSize = 24;
// The pulsing icon at its largest (scaled by 1.08) with room for its antialiased edge.
constexpr double kPulseIconSize = 30;
constexpr double kSpinnerPen = 1.5;
// The spinner's angles: a step of 6 degrees moves its ends by a quarter of a pixel.
constexpr int kSpinnerSteps = 60;

QColor colour(const Color& color, double opacity, Appearance appearance) {
  return color.withOpacity(opacity).resolved(appearance);
}

// Here and in the two helpers below, a transport other than usb is shown as BLE, so a third kind
// would need its own case in each.
const Color& accentOf(DiscoveredDevice::Transport transport) {
  return transport == DiscoveredDevice::Transport::usb ? Color::cmyMagenta() : Color::cmyCyan();
}

QString symbolOf(DiscoveredDevice::Transport transport) {
  return transport == DiscoveredDevice::Transport::usb ? QStringLiteral("cable.connector")
                                                       : QStringLiteral("wave.3.right");
}

QString labelOf(DiscoveredDevice::Transport transport) {
  return transport == DiscoveredDevice::Transport::usb ? QStringLiteral("USB")
                                                       : QStringLiteral("BLE");
}

void drawSymbol(QPainter& painter, const QString& name, const QPointF& centre, double size,
                const QColor& color) {
  // The image is made in device pixels and shown at its size divided by the ratio, so it stays
  // sharp on dense screens. A painter without a device counts as ratio 1.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  const QImage image = symbolImage(name, size, color, ratio);
  if (image.isNull()) return;
  const QSizeF shown = QSizeF(image.size()) / ratio;
  painter.drawImage(QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown), image);
}

// A capsule with a tinted fill and border, and a text inside.
void drawCapsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border,
                 double borderWidth) {
  QPainterPath path;
  path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
  painter.fillPath(path, fill);
  painter.setPen(QPen(border, borderWidth));
  painter.setBrush(Qt::NoBrush);
  // The stroke straddles its path, so the path moves in by half the pen: a border of 0.8 is drawn
  // 0.4 inside and stays within the rectangle.
  const double inset = borderWidth / 2;
  const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
  painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
}

// Where the moving parts are repainted: each with room for its antialiased edge.
std::optional<QRect> spinnerArea(const DevicePickerLayout& layout) {
  if (!layout.spinner) return std::nullopt;
  // The 10 by 10 spinner grows to 14 by 14, since half its pen, 0.75, lies outside its rectangle.
  // Rounding outwards to whole pixels then keeps a fractional position from cutting the arc.
  return layout.spinner->adjusted(-2, -2, 2, 2).toAlignedRect();
}

std::optional<QRect> pulseArea(const DevicePickerLayout& layout) {
  if (!layout.pulseIcon) return std::nullopt;
  // No extra margin is needed: the symbol of 24 at its largest scale of 1.08 measures 25.92,
  // within the 30 of the icon's rectangle.
  return layout.pulseIcon->toAlignedRect();
}

void place(MotionPatch& patch, const std::optional<QRect>& area) {
  if (!area) {
    patch.hide();
    return;
  }
  // The picture under the patch belongs to one place, so a new place calls for a new picture. With
  // an unchanged area the picture is kept, which matters because this runs at every change of the
  // flow.
  if (patch.geometry() != *area) {
    patch.setGeometry(*area);
    patch.retake();
  }
  patch.show();
}

}  // namespace

// Only the fraction of the second counts, so the result stays from 0 up to but not including 360:
// 2.25 seconds give 90 degrees.
double devicePickerSpinnerDegrees(double seconds) {
  return 360 * (seconds - std::floor(seconds));
}

DevicePickerPulse devicePickerPulse(double seconds) {
  constexpr double kHalfCycle = 1.1;
  // Time before the start counts as zero, which gives the smallest and faintest icon. For 1.65
  // seconds there are 1.5 half-cycles: the whole part 1 is odd, so the progress of 0.5 runs
  // backwards and is 0.5 again, which eases to 0.5, a scale of 1.02 and an opacity of 0.84.
  const double cycles = std::max(0.0, seconds) / kHalfCycle;
  const double whole = std::floor(cycles);
  // Out and back again: even half-cycles grow, odd ones shrink.
  double progress = cycles - whole;
  if (static_cast<long long>(whole) % 2 == 1) progress = 1 - progress;
  // The cosine flattens the curve at both ends, so the icon slows down before it turns instead of
  // bouncing.
  const double eased = (1 - std::cos(std::numbers::pi * progress)) / 2;
  return {0.96 + (1.08 - 0.96) * eased, 0.68 + (1.0 - 0.68) * eased};
}

// Works out every rectangle from the view's size, the number of rows and whether the picker can be
// dismissed, and keeps no state. Painting, hit testing, the buttons and the patches therefore
// agree as long as they pass in the same three values.
DevicePickerLayout DevicePickerLayout::of(QSizeF view, int rowCount, bool canDismiss) {
  DevicePickerLayout layout;
  // Rows have 16 above and below, hence the 32, and one gap fewer than there are rows. Without the
  // separate case, zero rows would subtract a gap.
  const double bodyHeight =
      rowCount > 0 ? 32 + rowCount * kRowHeight + (rowCount - 1) * kRowSpacing : kEmptyHeight;
  const double height = kHeaderHeight + bodyHeight + kFooterHeight;
  // A canvas narrower than the card (a small window with both sidebars) gets a card that
  // keeps a margin on either side rather than one cut off at both edges.
  const double width = std::clamp(view.width() - 2 * kNarrowMargin, kMinimumCardWidth, kCardWidth);
  // Only the width adapts. An empty card is 246 + 124 + 54 = 424 high, so in a view of 400 its top
  // lies at -12 and it runs over equally at both ends.
  layout.card = QRectF((view.width() - width) / 2, (view.height() - height) / 2, width, height);
  const QRectF& card = layout.card;
  layout.header = QRectF(card.left(), card.top(), width, kHeaderHeight);
  // The scanning pill comes and goes with the close button, and the spinner with the pill. A
  // picker that cannot be dismissed has none of the three, so users of these rectangles must test
  // them first.
  if (canDismiss) {
    layout.closeButton = QRectF(card.left() + 16, card.top() + 16, 28, 28);
    layout.scanningPill = QRectF(card.right() - 16 - kPillWidth, card.top() + 16, kPillWidth, 28);
  }
  layout.body = QRectF(card.left(), layout.header.bottom(), width, bodyHeight);
  for (int i = 0; i < rowCount; ++i) {
    const QRectF row(card.left() + 16, layout.body.top() + 16 + i * (kRowHeight + kRowSpacing),
                     width - 32, kRowHeight);
    layout.rows.push_back(row);
    // Each row gets a rectangle here, offered or not, so that rows and addButtons share their
    // index. Whether Add applies is decided by the row's badge in hitAt, placeKeys and paintRow.
    layout.addButtons.push_back(
        QRectF(row.right() - 12 - kAddWidth, row.center().y() - 14, kAddWidth, 28));
  }
  layout.footer = QRectF(card.left(), layout.body.bottom(), width, kFooterHeight);
  layout.continueButton =
      QRectF(card.right() - 16 - 150, layout.footer.top() + 12, 150, kFooterHeight - 24);
  if (layout.scanningPill) {
    const QRectF& pill = *layout.scanningPill;
    // Takes the strip from 20 to 10 before the pill's right end. The word in the pill stops 24
    // before that end, so the two never touch.
    layout.spinner = QRectF(pill.right() - 20, pill.center().y() - 5, 10, 10);
  }
  if (rowCount == 0) {
    // The centre lies half of the icon's 30 below the gap of 24 that kEmptyHeight counts.
    const QPointF centre(layout.body.center().x(), layout.body.top() + 24 + 15);
    layout.pulseIcon = QRectF(centre - QPointF(kPulseIconSize / 2, kPulseIconSize / 2),
                              QSizeF(kPulseIconSize, kPulseIconSize));
  }
  return layout;
}

// Members are initialised in the order the class declares them, and continueKey_ reads its title
// from flow_, so flow_ must be declared ahead of it.
DevicePickerView::DevicePickerView(AppState& state, Clock& clock, std::function<void()> onDismiss,
                                   QWidget* parent)
    : QWidget(parent),
      state_(state),
      clock_(clock),
      flow_(new DevicePickerFlow(state, clock, std::move(onDismiss), this)),
      spinnerPatch_(
          new MotionPatch([this](QPainter& p, const QRect& area) { paintBeneath(p, area); },
                          [this](QPainter& p, const QRect&) { paintSpinner(p); }, this)),
      pulsePatch_(new MotionPatch([this](QPainter& p, const QRect& area) { paintBeneath(p, area); },
                                  [this](QPainter& p, const QRect&) { paintPulse(p); }, this)),
      closeKey_(new DevicePickerKeyButton(QStringLiteral("Close"), this)),
      continueKey_(new DevicePickerKeyButton(flow_->continueTitle(), this)) {
  // Without tracking, Qt sends moves only while a button is held, and hovering would go unnoticed.
  setMouseTracking(true);
  setAccessibleName(QStringLiteral("Connect your RevOdu S1"));
  // A press of the keyboard buttons ends in the same dismissal as a mouse click on the drawn ones
  // or Escape.
  connect(closeKey_, &QAbstractButton::clicked, flow_, &DevicePickerFlow::dismiss);
  connect(continueKey_, &QAbstractButton::clicked, flow_, &DevicePickerFlow::dismiss);
  // A change may add or remove rows, which alters the card's height and so moves everything on it.
  // Patches and keys are child widgets and have to be moved; update() alone would only repaint the
  // view.
  connect(flow_, &DevicePickerFlow::changed, this, [this] {
    placePatches();
    placeKeys();
    update();
  });
  // The flow has not signalled anything to this view yet, so the first placement is made here.
  // showEvent relies on it when it asks for the first key.
  placePatches();
  placeKeys();
}

DevicePickerView::~DevicePickerView() {
  // The scheduled frame captures this view, so it must not stay pending once the view is gone.
  stopFrames();
}

void DevicePickerView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window system sends spontaneous events, as when a minimised window returns. The picker was
  // not opened anew then, so the animation, the flow and the keys go on as they were; hideEvent
  // skips the matching event.
  if (event->spontaneous()) return;
  // Both animations count from this moment, so it is set before the first frame is scheduled.
  shownAt_ = clock_.now();
  flow_->start();
  scheduleFrame();
  // Escape closes it from anywhere in the window that leaves the key unused.
  if (window() != this) window()->installEventFilter(this);
  // The keys come to its first button from the canvas it covers, and from wherever they were
  // when the user asked for it (Ctrl+P, a Connect button). A picker that appears by itself
  // (the printer went) leaves alone a field the user is typing in, or any other control
  // outside the canvas that holds the keys.
  QWidget* focused = QApplication::focusWidget();
  const QWidget* canvas = parentWidget();
  const bool asked = state_.showDevicePicker();
  // Noted even when the keys stay where they are, since the user may move on to the picker's
  // buttons later and handKeysBack then needs a target.
  keysBefore_ = focused;
  // A field in a sidebar keeps the keys when the printer goes. The canvas, anything inside it, or
  // no focus at all gives them up, and a picker the user asked for takes them in each case.
  const bool keepsThem =
      !asked && focused && canvas && focused != canvas && !canvas->isAncestorOf(focused);
  if (!keepsThem) firstKey()->setFocus(Qt::OtherFocusReason);
  // Taken after the keys: a part that rests with the keys would pass them on by itself.
  restBeneath();
}

// Puts the canvas and the widgets below the picker out of reach of the keyboard and remembers what
// it changed, for wakeBeneath to undo.
void DevicePickerView::restBeneath() {
  QWidget* canvas = parentWidget();
  // The stored policy doubles as the sign that the canvas already rests. A picker hidden along
  // with its window and shown again comes here a second time; saving again would store NoFocus as
  // the policy to restore and lose the real one.
  if (!canvas || canvasFocusPolicy_) return;
  // Neither Tab nor the program hands the keys to what the user cannot see: the canvas stops
  // taking them, and its parts under the card (the zoom bar) rest. What was made after the
  // picker lies over it and stays as it is.
  canvasFocusPolicy_ = canvas->focusPolicy();
  canvas->setFocusPolicy(Qt::NoFocus);
  for (QObject* child : canvas->children()) {
    // Qt lists child widgets from bottom to top and keeps the list in step when one is raised or
    // lowered, so all that follows the picker lies above it.
    if (child == this) break;
    auto* part = qobject_cast<QWidget*>(child);
    // A part its owner turned off stays off when the picker goes.
    if (!part || part->isWindow() || !part->isEnabledTo(canvas)) continue;
    part->setEnabled(false);
    // Kept as a guarded pointer, which turns null if the part is deleted while the picker is up;
    // wakeBeneath then passes it over.
    resting_.emplace_back(part);
  }
}

void DevicePickerView::wakeBeneath() {
  QWidget* canvas = parentWidget();
  if (!canvas || !canvasFocusPolicy_) return;
  // Taking both values out as they are used leaves nothing stored, so a second call returns early
  // and the next showing can put the canvas to rest afresh.
  canvas->setFocusPolicy(*std::exchange(canvasFocusPolicy_, std::nullopt));
  for (const QPointer<QWidget>& part : std::exchange(resting_, {})) {
    if (part) part->setEnabled(true);
  }
}

// Must run after wakeBeneath: a control that rested under the picker counts as disabled until then
// and would be passed over in favour of the canvas.
void DevicePickerView::handKeysBack() {
  // As a sheet does: to the control the keys came from (the print button, a field typed in
  // before Ctrl+P), or to the canvas when they came from nowhere, as at the start.
  QWidget* before = keysBefore_;
  keysBefore_ = nullptr;
  // The earlier control may have changed since it was noted. It has to be in this window, outside
  // the picker, visible, enabled and willing to take focus; failing any of these, the canvas gets
  // the keys.
  const bool canTake = before && before->window() == window() && !isAncestorOf(before) &&
                       before->isVisible() && before->isEnabled() &&
                       before->focusPolicy() != Qt::NoFocus;
  QWidget* target = canTake ? before : parentWidget();
  if (target) target->setFocus(Qt::OtherFocusReason);
}

DevicePickerKeyButton* DevicePickerView::firstKey() const {
  // Asks whether the button itself was hidden, as placeKeys does when the picker cannot be
  // dismissed. isVisible would also depend on the picker and the window being on screen.
  return closeKey_->isHidden() ? continueKey_ : closeKey_;
}

void DevicePickerView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;
  // Closed itself, not hidden with the window: what it covered takes the keys again, and gets
  // them back when they were on one of its buttons.
  if (isHidden()) wakeBeneath();
  if (isHidden() && isAncestorOf(QApplication::focusWidget())) handKeysBack();
  if (window() != this) window()->removeEventFilter(this);
  // Nothing is animated and no frame wakes the program while the picker is out of sight. This and
  // the next line answer the start of both in showEvent.
  stopFrames();
  flow_->stop();
}

bool DevicePickerView::event(QEvent* event) {
  // Escape belongs to the picker while its buttons have the focus, before any shortcut of the
  // window.
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && flow_->canDismiss()) {
    // Accepting the override tells Qt to send the key on as an ordinary press instead of
    // triggering a shortcut. That press then closes the picker through keyPressEvent.
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

// Does two jobs: on the window it catches an unused Escape, and on the widgets that paintBeneath
// watches it notices repaints. Paint events are only noted here and go on to their widget.
bool DevicePickerView::eventFilter(QObject* watched, QEvent* event) {
  // The window sees an Escape that no widget with the keys has used.
  if (watched == window() && event->type() == QEvent::KeyPress && isVisible() &&
      flow_->canDismiss() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    flow_->dismiss();
    return true;
  }
  // The widgets under the picker: what they paint is what the patches show.
  const bool beneath = watched != window() || watched == parentWidget();
  // Rendering a widget into a picture makes it paint, which arrives here too. Without the flag
  // each picture would ask for the next one, without end.
  if (beneath && event->type() == QEvent::Paint && !takingPicture_) retakePatches();
  return QWidget::eventFilter(watched, event);
}

void DevicePickerView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The card is centred in the view, so a new size shifts everything on it, the patches and keys
  // included.
  placePatches();
  placeKeys();
}

void DevicePickerView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Inside the view nothing shifts, but other parts of the canvas now lie under the patches, so
  // their pictures are out of date.
  retakePatches();
}

void DevicePickerView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && flow_->canDismiss()) {
    flow_->dismiss();
    return;
  }
  // An Escape that cannot dismiss goes the usual way too, and the base class lets it travel on to
  // the parent.
  QWidget::keyPressEvent(event);
}

double DevicePickerView::animationSeconds() const {
  // Read from the clock rather than counted in frames, so a late frame makes the motion jump a
  // little but not run slow.
  return std::chrono::duration<double>(clock_.now() - shownAt_).count();
}

void DevicePickerView::scheduleFrame() {
  // Dropping a pending frame first keeps at most one scheduled, however often this is called; two
  // chains would double the frame rate.
  stopFrames();
  frameTimer_ = clock_.schedule(kFrameInterval, [this] {
    // This timer has just fired. Forgetting it first keeps the stopFrames inside scheduleFrame
    // from stopping a timer that is already spent.
    frameTimer_.reset();
    // Only the spinner and the empty state's icon move; all else keeps its pixels.
    for (MotionPatch* patch : {spinnerPatch_, pulsePatch_}) {
      if (!patch->isHidden()) patch->nextFrame();
    }
    scheduleFrame();
  });
}

void DevicePickerView::stopFrames() {
  // Does nothing when no frame is pending, so the hide event and the destructor can both call it.
  if (frameTimer_) clock_.stop(*frameTimer_);
  frameTimer_.reset();
}

DevicePickerLayout DevicePickerView::currentLayout() const {
  return DevicePickerLayout::of(size(), static_cast<int>(flow_->devices().size()),
                                flow_->canDismiss());
}

DevicePickerView::Hit DevicePickerView::hitAt(QPointF point) const {
  const DevicePickerLayout layout = currentLayout();
  // Close and Continue are tested before the rows, and within a row Add comes before the row
  // itself, because its rectangle lies inside the row's.
  if (layout.closeButton && layout.closeButton->contains(point)) return {Part::close};
  if (layout.continueButton.contains(point)) return {Part::continueButton};
  const auto devices = flow_->devices();
  for (std::size_t i = 0; i < layout.rows.size() && i < devices.size(); ++i) {
    if (!layout.rows[i].contains(point)) continue;
    const bool offersAdd =
        devicePickerBadge(devices[i], state_.knownPrinters()) == DevicePickerBadge::available;
    // On a row that is ready or already the user's printer, the same spot counts as plain row, as
    // no button is drawn there.
    if (offersAdd && layout.addButtons[i].contains(point)) return {Part::add, static_cast<int>(i)};
    return {Part::row, static_cast<int>(i)};
  }
  return {};
}

void DevicePickerView::mouseMoveEvent(QMouseEvent* event) {
  const Hit hit = hitAt(event->position());
  // A move within the same part changes nothing on screen. Returning here spares a repaint for
  // each mouse event, and a changed hit also makes the still picture be drawn again.
  if (hit == hovered_) return;
  hovered_ = hit;
  const bool pointing =
      hit.part == Part::close || hit.part == Part::continueButton || hit.part == Part::add;
  setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void DevicePickerView::leaveEvent(QEvent* event) {
  hovered_ = {};
  update();
  QWidget::leaveEvent(event);
}

void DevicePickerView::mousePressEvent(QMouseEvent* event) {
  // The picker covers the canvas: no press goes through to it.
  event->accept();
  if (event->button() == Qt::LeftButton) pressed_ = hitAt(event->position());
}

void DevicePickerView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const Hit pressed = pressed_;
  // Cleared before anything is acted on, so that no release can use an old press.
  pressed_ = {};
  // A click counts only when it ends where it began: pressing on Close and letting go beside the
  // card does nothing.
  if (event->button() != Qt::LeftButton || hitAt(event->position()) != pressed) return;
  switch (pressed.part) {
    case Part::close:
    case Part::continueButton:
      flow_->dismiss();
      return;
    case Part::add: {
      const auto devices = flow_->devices();
      // The list is read at the moment of release, so the row is checked against its present
      // length before it is used as an index.
      if (pressed.row < static_cast<int>(devices.size())) flow_->trust(devices[pressed.row]);
      return;
    }
    case Part::row:
    case Part::none:
      return;
  }
}

// Gathers the values that updateStill compares to tell whether the picture is stale. A new value
// that paintStill comes to depend on belongs here too, or its change would not show.
DevicePickerView::Still DevicePickerView::still() const {
  Still still{size(),
              devicePixelRatioF(),
              appearanceOf(*this),
              hovered_,
              flow_->devices(),
              {},
              flow_->emptyText(),
              flow_->canDismiss(),
              QApplication::windowIcon().cacheKey()};
  // One badge for each device, in the same order, since paintStill reads both lists by one index.
  // A printer becoming known changes a badge while the device list stays the same, so badges are
  // compared as well.
  for (const DiscoveredDevice& device : still.devices) {
    still.badges.push_back(devicePickerBadge(device, state_.knownPrinters()));
  }
  return still;
}

void DevicePickerView::updateStill() {
  Still now = still();
  if (stillDrawn_ == now) return;
  // Allocated in device pixels: a view of 800 by 600 at ratio 2 gets 1600 by 1200. With the ratio
  // set on the pixmap, paintStill can go on drawing in the view's own coordinates.
  stillPicture_ = QPixmap((QSizeF(now.size) * now.ratio).toSize());
  stillPicture_.setDevicePixelRatio(now.ratio);
  // A new pixmap starts with undefined contents, and the backdrop is translucent, so leftovers
  // would shine through.
  stillPicture_.fill(Qt::transparent);
  QPainter picture(&stillPicture_);
  paintStill(picture, now);
  stillDrawn_ = std::move(now);
  // The patches carry a copy of this picture in their own, so they have to follow it.
  retakePatches();
}

void DevicePickerView::paintEvent(QPaintEvent*) {
  updateStill();
  QPainter painter(this);
  painter.drawPixmap(QPointF(0, 0), stillPicture_);
}

// Brings the keyboard buttons in line with the layout and the badges. It runs at construction, on
// resizing and at each change of the flow, and can be repeated freely.
void DevicePickerView::placeKeys() {
  const DevicePickerLayout layout = currentLayout();
  closeKey_->setVisible(layout.closeButton.has_value());
  if (layout.closeButton) closeKey_->placeOver(*layout.closeButton);
  const auto devices = flow_->devices();
  // Buttons are added but not removed. When three devices shrink to one, the second and third
  // buttons are hidden below and wait for later rows.
  while (addKeys_.size() < devices.size()) {
    const std::size_t row = addKeys_.size();
    auto* add = new DevicePickerKeyButton(QStringLiteral("Add"), this);
    // A button stands for a row and not for a device, so the click looks up which device is in
    // that row now and ignores a row that has gone.
    connect(add, &QAbstractButton::clicked, this, [this, row] {
      const auto shown = flow_->devices();
      if (row < shown.size()) flow_->trust(shown[row]);
    });
    addKeys_.push_back(add);
  }
  for (std::size_t row = 0; row < addKeys_.size(); ++row) {
    DevicePickerKeyButton* add = addKeys_[row];
    // Only an available device can be added. The size checks come first because there may be more
    // buttons than rows.
    const bool offered =
        row < devices.size() && row < layout.addButtons.size() &&
        devicePickerBadge(devices[row], state_.knownPrinters()) == DevicePickerBadge::available;
    add->setVisible(offered);
    if (offered) add->placeOver(layout.addButtons[row]);
  }
  continueKey_->setText(flow_->continueTitle());
  continueKey_->setAccessibleName(flow_->continueTitle());
  continueKey_->placeOver(layout.continueButton);
  // Tab goes down the card: close, each row's Add, Continue.
  QWidget* previous = closeKey_;
  for (DevicePickerKeyButton* add : addKeys_) {
    // Qt's own order follows creation, and Continue is made before any Add, so Tab would reach it
    // too early. Linking the whole chain each time also takes in newly made buttons.
    setTabOrder(previous, add);
    previous = add;
  }
  setTabOrder(previous, continueKey_);
}

void DevicePickerView::placePatches() {
  const DevicePickerLayout layout = currentLayout();
  place(*spinnerPatch_, spinnerArea(layout));
  place(*pulsePatch_, pulseArea(layout));
}

void DevicePickerView::retakePatches() {
  spinnerPatch_->retake();
  pulsePatch_->retake();
}

// Paints what is seen behind a moving part, in the view's coordinates: the canvas, then its
// children below the picker from bottom to top, and last the picker's still picture.
void DevicePickerView::paintBeneath(QPainter& painter, const QRect& area) {
  if (QWidget* under = parentWidget()) {
    takingPicture_ = true;
    const QRect there = area.translated(pos());
    // Watched from now on: when any of them paints again, the pictures are taken again.
    under->installEventFilter(this);
    // With empty flags the canvas paints only itself. Its children follow one by one, because
    // rendering them all would include the picker and whatever lies over it.
    under->render(&painter, area.topLeft(), QRegion(there), {});
    for (QObject* child : under->children()) {
      if (child == this) break;  // the rest lie over the picker
      auto* sibling = qobject_cast<QWidget*>(child);
      if (!sibling || sibling->isWindow() || !sibling->isVisible()) continue;
      const QRect overlap = sibling->geometry() & there;
      if (overlap.isEmpty()) continue;
      // Installing the same filter again only moves it to the front, so repeated pictures do not
      // pile up calls to eventFilter.
      sibling->installEventFilter(this);
      // Three coordinate systems meet here. With the picker at (100, 0), a sibling at (140, 10)
      // and an area at (50, 20), the overlap starts at (150, 20) in the canvas: it is read from
      // (10, 10) in the sibling and painted at (50, 20) in the view.
      sibling->render(&painter, overlap.topLeft() - pos(),
                      QRegion(overlap.translated(-sibling->pos())), QWidget::DrawChildren);
    }
    takingPicture_ = false;
  }
  // A patch may take its picture before the view has painted, when the still picture is missing or
  // old.
  updateStill();
  const qreal ratio = stillPicture_.devicePixelRatio();
  // The source rectangle counts in the pixmap's own pixels, hence the ratio: at 2, an area at (10,
  // 10) of 14 by 14 is read from (20, 20) with 28 by 28.
  painter.drawPixmap(QRectF(area), stillPicture_,
                     QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

void DevicePickerView::paintSpinner(QPainter& painter) {
  const DevicePickerLayout layout = currentLayout();
  if (!layout.spinner) return;
  // An open arc turning a round a second. Stroking it is most of a frame's painting, so each
  // of its angles is drawn once, in the area's pixels so that it lands as drawn in place.
  const QRect area = *spinnerArea(layout);
  const qreal ratio = devicePixelRatioF();
  const QColor color = colour(Color::themeTextSecondary(), 1, appearanceOf(*this));
  // Whole-pixel areas and a centred card leave a fraction: a spinner at 500.3 has its area at 498
  // and an offset of 2.3. The arc's antialiasing depends on that fraction, so it is part of the
  // look.
  const QPointF offset = layout.spinner->topLeft() - QPointF(area.topLeft());
  const SpinnerLook look{color.rgba(), ratio, offset};
  // A new colour, ratio or offset makes all stored frames wrong. They are emptied together and
  // drawn again one by one as their angles come up.
  if (spinnerLook_ != look) {
    spinnerFrames_.assign(kSpinnerSteps, QImage());
    spinnerLook_ = look;
  }
  const double turned = devicePickerSpinnerDegrees(animationSeconds());
  // Rounds to the nearest step: 90 degrees give 15, and 359 round up to 60, which the remainder
  // turns back into 0 to stay inside the vector.
  const int step = static_cast<int>(std::lround(turned / 360 * kSpinnerSteps)) % kSpinnerSteps;
  QImage& frame = spinnerFrames_[static_cast<std::size_t>(step)];
  if (frame.isNull()) {
    frame = QImage((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter arc(&frame);
    arc.setRenderHint(QPainter::Antialiasing);
    arc.setPen(QPen(color, kSpinnerPen));
    arc.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, anticlockwise, so the minus sign turns the spinner
    // clockwise: step 15 starts at -1440, which is -90 degrees. The span of 270 degrees leaves a
    // quarter open.
    arc.drawArc(QRectF(offset, layout.spinner->size()), -step * 360 * 16 / kSpinnerSteps, 270 * 16);
  }
  painter.drawImage(QPointF(area.topLeft()), frame);
}

void DevicePickerView::paintPulse(QPainter& painter) {
  const std::optional<QRectF> icon = currentLayout().pulseIcon;
  if (!icon) return;
  const DevicePickerPulse pulse = devicePickerPulse(animationSeconds());
  const qreal ratio = devicePixelRatioF();
  const QColor cyan = colour(Color::cmyCyan(), 1, appearanceOf(*this));
  // The symbol is drawn once per look, not at every frame.
  if (pulseSymbol_.devicePixelRatio() != ratio || pulseSymbolColor_ != cyan) {
    pulseSymbol_ =
        symbolImage(QStringLiteral("dot.radiowaves.left.and.right"), kPulseSymbolSize, cyan, ratio);
    pulseSymbolColor_ = cyan;
  }
  if (pulseSymbol_.isNull()) return;
  painter.setRenderHint(QPainter::Antialiasing);
  // The origin moves to the icon's centre before scaling, and the symbol is drawn around it, so it
  // grows evenly instead of drifting from a corner.
  painter.translate(icon->center());
  painter.scale(pulse.scale, pulse.scale);
  painter.setOpacity(pulse.opacity);
  const QSizeF shown = QSizeF(pulseSymbol_.size()) / ratio;
  painter.drawImage(QRectF(QPointF(-shown.width() / 2, -shown.height() / 2), shown), pulseSymbol_);
}

// Paints from back to front: backdrop, shadows, card, then header, body and footer. The spinner
// and the pulsing icon are left out on purpose, since a copy fixed in this picture would show
// behind the moving ones.
void DevicePickerView::paintStill(QPainter& painter, const Still& still) const {
  const Appearance appearance = still.appearance;
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF all(QPointF(0, 0), QSizeF(still.size));

  QLinearGradient backdrop(all.topLeft(), all.bottomRight());
  backdrop.setColorAt(0, colour(Color::graphite850(), 0.9, appearance));
  backdrop.setColorAt(0.5, colour(Color::cmyCyan(), 0.12, appearance));
  backdrop.setColorAt(1, colour(Color::graphite925(), 0.94, appearance));
  painter.fillRect(all, backdrop);

  const QColor dot = colour(Color::cmyMagenta(), 0.15 * 0.75, appearance);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dot);
  for (int x = 0; x < still.size.width(); x += 20) {
    for (int y = 0; y < still.size.height(); y += 20)
      painter.drawEllipse(QRectF(x - 0.5, y - 0.5, 1, 1));
  }
  QLinearGradient accent(all.topLeft(), all.topRight());
  accent.setColorAt(0, colour(Color::cmyMagenta(), 0.34, appearance));
  accent.setColorAt(0.5, colour(Color::cmyCyan(), 0.24, appearance));
  accent.setColorAt(1, Qt::transparent);
  painter.fillRect(QRectF(0, 0, all.width(), 2), accent);

  const std::vector<DiscoveredDevice>& devices = still.devices;
  // Built from the snapshot rather than from currentLayout, so the rectangles match the devices
  // and badges drawn with them.
  const DevicePickerLayout layout =
      DevicePickerLayout::of(all.size(), static_cast<int>(devices.size()), still.canDismiss);
  const QRectF& card = layout.card;
  QPainterPath cardPath;
  cardPath.addRoundedRect(card, kCardRadius, kCardRadius);
  paintSoftShadow(painter, cardPath, QColor(0, 0, 0, int(255 * 0.3)), 44, QPointF(0, 18));
  paintSoftShadow(painter, cardPath, colour(Color::cmyMagenta(), 0.18, appearance), 34,
                  QPointF(-12, 10));
  // The light card's raised fill is nearly opaque; the dark one is a faint white wash, and
  // with no blur behind it the white sheet would show through the card's texts. A dark base
  // makes the dark card as legible as the light one.
  const Color darkBase{Qt::transparent, QColor::fromRgbF(0.11f, 0.11f, 0.13f, 0.9f)};
  painter.fillPath(cardPath, darkBase.resolved(appearance));
  paintGlass(painter, GlassShape::chrome(card, kCardRadius), appearance);
  painter.fillPath(cardPath, colour(Color::themeSurfaceRaised(), 0.94, appearance));
  QLinearGradient border(card.topLeft(), card.bottomRight());
  border.setColorAt(0, colour(Color::cmyMagenta(), 0.34, appearance));
  border.setColorAt(0.5, QColor(255, 255, 255, int(255 * 0.14)));
  border.setColorAt(1, colour(Color::cmyCyan(), 0.24, appearance));
  painter.setPen(QPen(QBrush(border), 1));
  painter.setBrush(Qt::NoBrush);
  // Half of the pen's width of 1 inwards, with the radius reduced alike, so the border runs along
  // the card's edge without spilling over it.
  painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius - 0.5,
                          kCardRadius - 0.5);

  painter.save();
  // From here to the restore at the end, painting is cut to the rounded card. The footer's square
  // fill would otherwise stick out at the lower corners.
  painter.setClipPath(cardPath);
  // Header: the badge, the title and the subtitle.
  const QRectF badge(card.center().x() - 47, card.top() + 48, 94, 94);
  QLinearGradient badgeFill(badge.topLeft(), badge.bottomRight());
  badgeFill.setColorAt(0, colour(Color::cmyMagenta(), 0.22, appearance));
  badgeFill.setColorAt(1, colour(Color::cmyCyan(), 0.14, appearance));
  QPainterPath badgePath;
  badgePath.addRoundedRect(badge, 26, 26);
  painter.fillPath(badgePath, badgeFill);
  const QIcon icon = QApplication::windowIcon();
  if (!icon.isNull()) {
    const QRectF art(badge.center() - QPointF(37, 37), QSizeF(74, 74));
    const QPixmap pixmap = icon.pixmap(QSize(74, 74), still.ratio);
    // A fainter copy, shifted by 3, lies behind the icon. The opacity must return to 1 before the
    // icon itself, as it would also fade all that follows.
    painter.setOpacity(0.7);
    painter.drawPixmap(art.translated(3, 3).toRect(), pixmap);
    painter.setOpacity(1);
    painter.drawPixmap(art.toRect(), pixmap);
  } else {
    drawSymbol(painter, QStringLiteral("printer.fill"), badge.center(), 44,
               colour(Color::cmyMagenta(), 1, appearance));
  }
  painter.setPen(colour(Color::themeInk(), 1, appearance));
  painter.setFont(systemFont(20, QFont::DemiBold));
  // The texts keep wide margins on a full card; a narrowed one needs the room for its title.
  const double textInset = card.width() < kCardWidth ? 16 : 48;
  painter.drawText(
      QRectF(card.left() + textInset, badge.bottom() + 16, card.width() - 2 * textInset, 26),
      Qt::AlignCenter, QStringLiteral("Connect your RevOdu S1"));
  painter.setPen(colour(Color::themeTextSecondary(), 1, appearance));
  painter.setFont(systemFont(12, QFont::Normal));
  painter.drawText(
      QRectF(card.left() + textInset, badge.bottom() + 46, card.width() - 2 * textInset, 34),
      Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
      QStringLiteral("Connect via USB or Bluetooth to start printing."));

  if (layout.closeButton) {
    const bool hot = still.hovered.part == Part::close;
    const QRectF button = *layout.closeButton;
    QPainterPath circle;
    circle.addEllipse(button);
    painter.fillPath(circle, colour(Color::themeSurface(), hot ? 0.98 : 0.72, appearance));
    painter.setPen(QPen(hot ? colour(Color::cmyMagenta(), 0.45, appearance)
                            : QColor(255, 255, 255, int(255 * 0.16)),
                        0.7));
    painter.drawEllipse(button.adjusted(0.35, 0.35, -0.35, -0.35));
    drawSymbol(painter, QStringLiteral("xmark"), button.center(), 11,
               colour(hot ? Color::themeInk() : Color::themeTextSecondary(), 1, appearance));
  }
  if (layout.scanningPill) {
    const QRectF pill = *layout.scanningPill;
    drawCapsule(painter, pill, colour(Color::themeSurface(), 0.52, appearance),
                colour(Color::themeInk(), 0.1, appearance), 0.5);
    painter.setPen(colour(Color::themeTextSecondary(), 1, appearance));
    painter.setFont(monoFont(10, QFont::Medium));
    // The 24 kept free on the right are for the spinner, which its patch paints.
    painter.drawText(pill.adjusted(12, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("SCANNING"));
  }

  // Body: the rows, or the empty state.
  if (devices.empty()) {
    const QRectF body = layout.body;
    painter.setPen(colour(Color::themeTextMuted(), 1, appearance));
    painter.setFont(systemFont(11, QFont::Normal));
    // The text starts below the 24 of gap, the 30 of the pulsing icon and 12 more. The empty band
    // above it is filled by the icon's patch.
    painter.drawText(QRectF(body.left() + textInset, body.top() + 24 + 30 + 12,
                            body.width() - 2 * textInset, 34),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, still.emptyText);
  }
  for (std::size_t i = 0; i < devices.size() && i < layout.rows.size(); ++i) {
    const int row = static_cast<int>(i);
    const Hit& hovered = still.hovered;
    // The row lights up for any hit inside it, Add included, while Add lights up only for its own.
    paintRow(painter, layout.rows[i], layout.addButtons[i], devices[i], still.badges[i],
             hovered.row == row && hovered.part != Part::none,
             hovered.row == row && hovered.part == Part::add, appearance);
  }

  // Footer: the transport chips and Continue.
  painter.fillRect(layout.footer, QColor(0, 0, 0, int(255 * 0.08)));
  double x = layout.footer.left() + 16;
  for (const auto transport :
       {DiscoveredDevice::Transport::usb, DiscoveredDevice::Transport::ble}) {
    const QRectF chip(x, layout.footer.center().y() - 11, 62, 22);
    drawCapsule(painter, chip, colour(Color::themeSurface(), 0.52, appearance),
                colour(Color::themeInk(), 0.1, appearance), 0.5);
    const QColor secondary = colour(Color::themeTextSecondary(), 1, appearance);
    drawSymbol(painter, symbolOf(transport), QPointF(chip.left() + 16, chip.center().y()), 10,
               secondary);
    painter.setPen(secondary);
    painter.setFont(monoFont(9, QFont::Medium));
    painter.drawText(chip.adjusted(26, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     labelOf(transport));
    // The chips cover 16 to 78 and 90 to 152 from the card's left edge. On the narrowest card of
    // 340, Continue starts at 174, so 22 stay free between them.
    x = chip.right() + 12;
  }
  const bool continueHot = still.hovered.part == Part::continueButton;
  const QRectF go = layout.continueButton;
  drawCapsule(painter, go, colour(Color::cmyCyan(), continueHot ? 0.2 : 0.11, appearance),
              colour(Color::cmyCyan(), continueHot ? 0.78 : 0.46, appearance), 0.8);
  const QColor cyan = colour(Color::cmyCyan(), 1, appearance);
  painter.setPen(cyan);
  painter.setFont(systemFont(11, QFont::DemiBold));
  // Right-aligned up to 30 before the end, which leaves the arrow, centred 20 before it, its place
  // whatever the title's length.
  painter.drawText(go.adjusted(13, 0, -30, 0), Qt::AlignVCenter | Qt::AlignRight,
                   flow_->continueTitle());
  drawSymbol(painter, QStringLiteral("arrow.right"), QPointF(go.right() - 20, go.center().y()), 10,
             cyan);
  painter.restore();
}

void DevicePickerView::paintRow(QPainter& painter, const QRectF& rect, const QRectF& add,
                                const DiscoveredDevice& device, DevicePickerBadge badge,
                                bool hovered, bool addHovered, Appearance appearance) const {
  const Color& accent = accentOf(device.transport);
  QPainterPath shape;
  shape.addRoundedRect(rect, 18, 18);
  painter.fillPath(shape, colour(Color::themeSurface(), hovered ? 0.78 : 0.52, appearance));
  painter.setPen(QPen(hovered ? colour(Color::cmyMagenta(), 0.28, appearance)
                              : colour(Color::themeInk(), 0.08, appearance),
                      0.8));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(rect.adjusted(0.4, 0.4, -0.4, -0.4), 17.6, 17.6);

  const bool usb = device.transport == DiscoveredDevice::Transport::usb;
  const QRectF tile(rect.left() + 12, rect.center().y() - 18, 36, 36);
  QPainterPath tilePath;
  tilePath.addRoundedRect(tile, 12, 12);
  painter.fillPath(tilePath, colour(accent, usb ? 0.16 : 0.14, appearance));
  painter.setPen(QPen(colour(accent, usb ? 0.3 : 0.28, appearance), 0.7));
  painter.drawRoundedRect(tile.adjusted(0.35, 0.35, -0.35, -0.35), 11.6, 11.6);
  drawSymbol(painter, symbolOf(device.transport), tile.center(), 15, colour(accent, 1, appearance));

  painter.setPen(colour(Color::themeInk(), 1, appearance));
  painter.setFont(systemFont(13, QFont::DemiBold));
  // The title starts 60 into the row and ends 160 before its right edge: 80 for Add with its
  // margin, 8 of gap and 72 for the badge. On the narrowest card the row is 308 wide and the title
  // gets 88, so long names are shortened with dots.
  const QRectF title(tile.right() + 12, rect.top() + 10, rect.width() - 220, 20);
  painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(devicePickerRowTitle(device), Qt::ElideRight,
                                                    int(title.width())));
  const QRectF tag(title.left(), title.bottom() + 4, 36, 16);
  QPainterPath tagPath;
  tagPath.addRoundedRect(tag, 8, 8);
  painter.fillPath(tagPath, colour(accent, 0.12, appearance));
  painter.setPen(colour(accent, 1, appearance));
  painter.setFont(monoFont(9, QFont::Medium));
  painter.drawText(tag, Qt::AlignCenter, labelOf(device.transport));

  painter.setFont(monoFont(10, QFont::DemiBold));
  // Measures the text in the painter's current font, so the font must be set beforehand. The badge
  // grows leftwards from the given right edge: a text 54 wide makes a capsule of 72.
  const auto badgeAt = [&](const QString& text, double right, const Color& color) {
    const double width = painter.fontMetrics().horizontalAdvance(text) + 18;
    const QRectF badge(right - width, rect.center().y() - 11, width, 22);
    drawCapsule(painter, badge, colour(color, 0.12, appearance), colour(color, 0.22, appearance),
                0.6);
    painter.setPen(colour(color, 1, appearance));
    painter.drawText(badge, Qt::AlignCenter, text);
  };
  // Ready printers and the user's own end here, with their badge at the row's edge. An available
  // one goes on, with its badge moved left to make room for Add.
  switch (badge) {
    case DevicePickerBadge::ready:
      badgeAt(QStringLiteral("READY"), rect.right() - 12, Color::cmyCyan());
      return;
    case DevicePickerBadge::myPrinter:
      badgeAt(QStringLiteral("MY PRINTER"), rect.right() - 12, Color::cmyCyan());
      return;
    case DevicePickerBadge::available:
      break;
  }
  badgeAt(QStringLiteral("AVAILABLE"), add.left() - 8, Color::themeTextMuted());
  drawCapsule(painter, add, colour(Color::cmyMagenta(), addHovered ? 0.2 : 0.11, appearance),
              colour(Color::cmyMagenta(), addHovered ? 0.78 : 0.46, appearance), 0.8);
  const QColor magenta = colour(Color::cmyMagenta(), 1, appearance);
  drawSymbol(painter, QStringLiteral("plus"), QPointF(add.left() + 20, add.center().y()), 10,
             magenta);
  painter.setPen(magenta);
  painter.setFont(systemFont(11, QFont::DemiBold));
  painter.drawText(add.adjusted(28, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Add"));
}

}  // namespace glimra

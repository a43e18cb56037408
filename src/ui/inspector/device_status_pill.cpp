/*
 * Paints the pill from two sources: the state, read afresh through summary() whenever something is
 * needed, and the printer state and subtitle that the owner pushes in. A setter or the start of a
 * scan stores its value and asks for a repaint, and paintEvent() then puts the picture together.
 * The tooltip is different, as its text is fixed when set, so those paths renew it, except for the
 * subtitle, which it does not contain. Timers on the state's clock stretch the scanning look past
 * a short scan.
 */
#include "ui/inspector/device_status_pill.h"

#include <QPainter>
#include <QPainterPath>
#include <chrono>
#include <cmath>

#include "state/app_state.h"
#include "state/display_texts.h"
#include "ui/kit/appearance.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

// A scan that ends after 2 s still looks like scanning for 8 s more; one that runs longer than
// this keeps the look through the state's own flag.
constexpr Clock::Duration kScanPulse = std::chrono::seconds(10);

QFont titleFont() {
  QFont font = monoFont(11, QFont::Medium);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  return font;
}

}  // namespace

DeviceStatusPill::DeviceStatusPill(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumWidth(200);
  // The pulse starts from this signal, so a scan already running at construction gets none, though
  // summary() reports it as scanning while it lasts.
  connect(&state_, &AppState::isScanningPrintersChanged, this, &DeviceStatusPill::scanningChanged);
  setToolTip(summary().helpText());
}

DeviceStatusPill::~DeviceStatusPill() {
  // The timer callbacks use this object, so those still pending must not outlive it. Timers that
  // have fired took themselves out of the set.
  for (const Clock::TimerId id : pulseTimers_) state_.clock().stop(id);
}

void DeviceStatusPill::scanningChanged() {
  if (!state_.isScanningPrinters()) return;
  visibleScanPulse_ = true;
  // Each start of a scan has its own timer; the first to end turns the pulse off.
  auto id = std::make_shared<Clock::TimerId>(0);
  *id = state_.clock().schedule(kScanPulse, [this, id] {
    // The id is known once schedule() has returned, after this lambda was made, so the lambda
    // reads it through the shared pointer that is filled in then.
    pulseTimers_.erase(*id);
    visibleScanPulse_ = false;
    setToolTip(summary().helpText());
    update();
  });
  pulseTimers_.insert(*id);
  setToolTip(summary().helpText());
  update();
}

// The printer state affects the badge alone; title, colours and tooltip come from the state.
void DeviceStatusPill::setPrinterState(const PrinterState& printer) {
  printer_ = printer;
  setToolTip(summary().helpText());
  update();
}

// The subtitle changes the size hint, so the layout is told as well as the painter. An empty
// string still counts as a subtitle and takes the taller form; nullopt removes the line.
void DeviceStatusPill::setSubtitle(const std::optional<QString>& subtitle) {
  if (subtitle == subtitle_) return;
  subtitle_ = subtitle;
  updateGeometry();
  update();
}

DeviceStatusSummary DeviceStatusPill::summary() const {
  return DeviceStatusSummary::of(state_.selectablePrinters(), state_.printQueue().printQueue(),
                                 state_.isScanningPrinters() || visibleScanPulse_);
}

// Progress wins over the count, so a busy printer shows its percentage even while several jobs
// run. Otherwise two running jobs give "2", and none gives no badge.
std::optional<QString> DeviceStatusPill::badgeText() const {
  if (const auto* busy = std::get_if<PrinterState::Busy>(&printer_.value)) {
    return QStringLiteral("%1%").arg(wholePercent(busy->progress));
  }
  if (const int active = summary().activeJobCount; active > 0) return QString::number(active);
  return std::nullopt;
}

// The vertical size policy is Fixed, so this height is the one the layout uses.
QSize DeviceStatusPill::sizeHint() const {
  return {220, subtitle_ ? 40 : 30};
}

// Works from the edges inwards: indicator at the left, badge at the right, then the text in what
// remains. At 220 by 30 without a badge, the content spans x 12 to 208, the text starts at 34 and
// has 174 to fill.
void DeviceStatusPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  const DeviceStatusSummary now = summary();
  const QColor status = now.statusColor(appearance).resolved(appearance);
  const QRectF content = QRectF(rect()).adjusted(12, 6, -12, -6);
  const qreal mid = content.center().y();

  // The indicator glows in its own colour.
  QColor glow = status;
  glow.setAlphaF(0.25);
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(QPointF(content.left() + 7, mid), 6, 6);
  if (now.isScanning) {
    painter.drawImage(QRectF(content.left() + 2, mid - 5, 10, 10),
                      symbols_.image(QStringLiteral("arrow.triangle.2.circlepath"), 10, status,
                                     devicePixelRatioF()));
  } else {
    painter.setBrush(status);
    painter.drawEllipse(QPointF(content.left() + 7, mid), 3.5, 3.5);
  }

  qreal textRight = content.right();
  if (const auto badge = badgeText()) {
    const bool busy = std::holds_alternative<PrinterState::Busy>(printer_.value);
    const QFont font = busy ? monoFont(11, QFont::DemiBold) : monoFont(10, QFont::Bold);
    // The count sits in a tinted capsule and gets 5 of padding on either side; the percentage is
    // drawn bare and needs none.
    const qreal w = QFontMetricsF(font).horizontalAdvance(*badge) + (busy ? 0 : 10);
    const QRectF box(content.right() - w, mid - 8, w, 16);
    const QColor magenta = Color::cmyMagenta().resolved(appearance);
    if (!busy) {
      QColor wash = magenta;
      wash.setAlphaF(0.12);
      QPainterPath capsule;
      capsule.addRoundedRect(box, 8, 8);
      painter.fillPath(capsule, wash);
    }
    painter.setPen(magenta);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, *badge);
    textRight = box.left() - 8;
  }

  const qreal textLeft = content.left() + 14 + 8;
  // A wide badge in a narrow pill could push the right edge past the left one, so the width stops
  // at zero.
  const qreal textWidth = std::max<qreal>(0, textRight - textLeft);
  const QFont title = titleFont();
  const QFont sub = monoFont(9, QFont::Medium);
  const qreal titleHeight = QFontMetricsF(title).height();
  const qreal subHeight = subtitle_ ? QFontMetricsF(sub).height() + 1 : 0;
  // Title and subtitle are centred as one block, with the 1 added to subHeight as the gap between
  // them; without a subtitle the title alone is centred.
  const qreal top = mid - (titleHeight + subHeight) / 2;
  painter.setPen(status);
  painter.setFont(title);
  painter.drawText(QRectF(textLeft, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(title).elidedText(now.titleText(), Qt::ElideRight, textWidth));
  if (subtitle_) {
    painter.setPen(Color::themeTextSecondary().resolved(appearance));
    painter.setFont(sub);
    painter.drawText(QRectF(textLeft, top + titleHeight + 1, textWidth, subHeight - 1),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(sub).elidedText(*subtitle_, Qt::ElideRight, textWidth));
  }
}

}  // namespace glimra

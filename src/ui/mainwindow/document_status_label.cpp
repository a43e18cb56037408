/*
 * Shows a snapshot of the document's state as elided title, dot and count on one line. Signals
 * from the application state mark a shared refresh object, whose callback takes a new snapshot and
 * compares it with the one on show. Measuring and painting both read that snapshot, never the live
 * state, and share trailingWidth(), so the room reserved after the title matches what is drawn
 * there.
 */
#include "ui/mainwindow/document_status_label.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "state/app_state.h"
#include "state/display_texts.h"
#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/refresh_once.h"

namespace glimra {

namespace {

constexpr qreal kSpacing = 6;
constexpr qreal kDotSize = 5;
const QString kSeparator = QStringLiteral("-");

QFont statusFont() {
  QFont font(QStringLiteral("JetBrains Mono"));
  font.setPixelSize(11);
  return font;
}

// The room the dot and the count take after the title.
qreal trailingWidth(const DocumentStatus& status, const QFontMetricsF& metrics) {
  qreal width = 0;
  if (status.modified) width += kSpacing + kDotSize;
  if (status.countText) {
    width += kSpacing + metrics.horizontalAdvance(kSeparator) + kSpacing +
             metrics.horizontalAdvance(*status.countText);
  }
  return width;
}

}  // namespace

DocumentStatus documentStatus(const AppState& state) {
  DocumentStatus status;
  status.title = state.documentTitle();
  status.modified = state.documentModified();
  const auto count = static_cast<std::int64_t>(state.placements().size());
  // With no placements countText stays unset, which drops the separator along with the count.
  if (count > 0) status.countText = itemCountText(count, state.sheetSettings().supportsCut());
  return status;
}

DocumentStatusLabel::DocumentStatusLabel(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      status_(documentStatus(state)),
      refresh_(new RefreshOnce([this] { refresh(); }, this)) {
  setFont(statusFont());
  setAttribute(Qt::WA_TranslucentBackground);
  // The four signals cover the inputs of documentStatus(); a new field there that depends on
  // something else needs its own connection, or the label goes stale.
  connect(&state_, &AppState::documentURLChanged, refresh_, &RefreshOnce::mark);
  connect(&state_, &AppState::documentModifiedChanged, refresh_, &RefreshOnce::mark);
  connect(&state_, &AppState::placementsChanged, refresh_, &RefreshOnce::mark);
  connect(&state_, &AppState::sheetSettingsChanged, refresh_, &RefreshOnce::mark);
}

void DocumentStatusLabel::refresh() {
  DocumentStatus next = documentStatus(state_);
  // Many changes, such as moving an item, can leave title, flag and count as they were; these cost
  // neither a new layout nor a repaint.
  if (next == status_) return;
  status_ = std::move(next);
  updateGeometry();
  update();
}

QSize DocumentStatusLabel::sizeHint() const {
  const QFontMetricsF metrics(font());
  const qreal width = metrics.horizontalAdvance(status_.title) + trailingWidth(status_, metrics);
  // Rounding up keeps a title of fractional width from being elided at its own size hint: 143.2
  // becomes 144. The cap at maximumWidth is what makes long titles elide.
  return {static_cast<int>(std::ceil(std::min<qreal>(width, maximumWidth))),
          static_cast<int>(std::ceil(metrics.height()))};
}

bool DocumentStatusLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && status_.modified) {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tr("Unsaved changes"), this);
    return true;
  }
  return QWidget::event(event);
}

void DocumentStatusLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance look = appearanceOf(*this);
  const QFontMetricsF metrics(font());
  // The dot and the count keep their room; the title takes what is left.
  const qreal titleRoom = std::max<qreal>(0, width() - trailingWidth(status_, metrics));
  const QString title = metrics.elidedText(status_.title, Qt::ElideMiddle, titleRoom);
  // Centres the ascent and descent together: a height of 15 with ascent 11 and descent 4 puts the
  // baseline at 11.
  const qreal baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
  qreal x = 0;
  painter.setPen(Color::themeTextSecondary().resolved(look));
  painter.drawText(QPointF(x, baseline), title);
  // Advances by the elided title's real width, so the dot follows the text and not the end of its
  // reserved room.
  x += metrics.horizontalAdvance(title);
  if (status_.modified) {
    x += kSpacing;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::cmyMagenta().resolved(look));
    painter.drawEllipse(QRectF(x, (height() - kDotSize) / 2, kDotSize, kDotSize));
    x += kDotSize;
  }
  if (status_.countText) {
    x += kSpacing;
    painter.setPen(Color::primary(0.25).resolved(look));
    painter.drawText(QPointF(x, baseline), kSeparator);
    x += metrics.horizontalAdvance(kSeparator) + kSpacing;
    painter.setPen(Color::primary(0.5).resolved(look));
    painter.drawText(QPointF(x, baseline),
                     metrics.elidedText(*status_.countText, Qt::ElideRight, width() - x));
  }
}

}  // namespace glimra

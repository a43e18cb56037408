/*
 * Shows one library entry as a card that paints its own frame, thumbnail and badge around ordinary
 * child widgets. The image arrives asynchronously in preview_, which has three states: no value
 * while the first load is pending, a null image when loading failed, and otherwise the picture.
 * fileExists_ is tracked separately and decides the border, the file name's colour and whether the
 * default button works. The card changes nothing in the library itself; clicks go out through the
 * callbacks its owner sets.
 */
#include "ui/settings/background_library_card.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "library/image_cache.h"
#include "ui/kit/appearance.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/symbol_image.h"
#include "ui/settings/settings_controls.h"

namespace glimra {

namespace {

const QColor kSystemRed(255, 59, 48);

// Loads the image off the main thread through the shared cache, then repaints the card.
QCoro::Task<void> loadInto(QPointer<QWidget> card, QString path, std::optional<QImage>* slot) {
  // The pointer and path are parameters by value, so they stay valid in the coroutine while it is
  // suspended, after the caller has returned.
  std::optional<QImage> image = co_await ImageCache::shared().image(path);
  // The slot is a member of the card, so it may be written only while the card still lives. A
  // failed load stores a null image rather than nothing, which lets painting tell "failed" from
  // "not loaded yet".
  if (!card) co_return;
  *slot = image ? std::move(image) : std::optional<QImage>(QImage());
  card->update();
}

}  // namespace

// The initialisers read item_ because the parameter has already been moved from. This relies on
// item_ and isSelected_ being declared before the widgets that use them.
BackgroundLibraryCard::BackgroundLibraryCard(BackgroundLibraryItem item, bool isSelected,
                                             QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      isSelected_(isSelected),
      thumbnail_(new QWidget(this)),
      fileName_(makeLabel(QFileInfo(QString::fromStdString(item_.path)).fileName(),
                          monoFont(10, QFont::Normal), Color::primary(0.55), false, this)),
      default_(new QPushButton(
          isSelected_ ? QStringLiteral("Default") : QStringLiteral("Set Default"), this)),
      menu_(new QToolButton(this)) {
  setMinimumWidth(168);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(10, 10, 10, 10);
  stack->setSpacing(8);
  // This empty widget just reserves room in the layout; paintEvent() draws the picture inside its
  // geometry. Mouse events pass through it to the card.
  thumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);
  stack->addWidget(thumbnail_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(makeLabel(QString::fromStdString(item_.name), systemFont(12, QFont::DemiBold),
                             Color::primary(0.85), false, this));
  fileName_->setMaximumWidth(400);
  // The name is shortened once, in the middle, so that its beginning and its end stay readable.
  // Later resizing does not recompute it.
  fileName_->setText(fileName_->fontMetrics().elidedText(fileName_->text(), Qt::ElideMiddle, 200));
  texts->addWidget(fileName_);
  stack->addLayout(texts);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(6);
  default_->setFont(systemFont(11, QFont::Normal));
  actions->addWidget(default_);
  menu_->setIcon(symbolIcon(QStringLiteral("ellipsis")));
  menu_->setAutoRaise(true);
  menu_->setFixedSize(24, 22);
  menu_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(menu_);
  // The callbacks are looked up at click time, so the owner may set them after construction; an
  // unset one does nothing.
  menu->addAction(QStringLiteral("Show in File Manager"), this, [this] {
    if (onReveal) onReveal();
  });
  menu->addAction(QStringLiteral("Remove"), this, [this] {
    if (onRemove) onRemove();
  });
  menu_->setMenu(menu);
  actions->addWidget(menu_);
  actions->addStretch(1);
  stack->addLayout(actions);
  connect(default_, &QPushButton::clicked, this, [this] {
    // A file gone since the card last looked is not made the default: the sheet would go blank.
    updateFileState();
    if (fileExists_ && onSelect) onSelect();
  });
  // preview_ has no value yet, so this call starts no load, and the one below is the first.
  updateFileState();
  loadPreview();
}

void BackgroundLibraryCard::updateFileState() {
  // The new answer is held aside because the comparison needs the old fileExists_. While preview_
  // has no value, a load is still under way and a change of state starts no second one.
  const bool exists = QFileInfo::exists(QString::fromStdString(item_.path));
  // The thumbnail turns to the warning while the file is gone, and back once it returns.
  const bool cameOrWent = preview_.has_value() && exists != fileExists_;
  fileExists_ = exists;
  if (cameOrWent) loadPreview();
  // The card that is already the default has nothing to set, so its button stays disabled even
  // when the file exists.
  default_->setEnabled(!isSelected_ && fileExists_);
  fileName_->setColor(fileExists_ ? Color::primary(0.55) : Color::fixed(kSystemRed));
  update();
}

void BackgroundLibraryCard::loadPreview() {
  loadInto(QPointer<QWidget>(this), QString::fromStdString(item_.path), &preview_);
}

void BackgroundLibraryCard::resizeEvent(QResizeEvent* event) {
  // The layout's side margins take 20 px: a card 168 px wide has a thumbnail 148 px wide and 111
  // px high.
  QWidget::resizeEvent(event);
  // The thumbnail keeps 4:3 at the card's full width.
  thumbnail_->setFixedHeight(qRound((width() - 20) * 3.0 / 4.0));
}

QRectF BackgroundLibraryCard::thumbnailRect() const {
  return QRectF(thumbnail_->geometry());
}

void BackgroundLibraryCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const Appearance look = appearanceOf(*this);

  QPainterPath card;
  card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  QColor fill = palette().color(QPalette::Base);
  fill.setAlphaF(0.72f);
  painter.fillPath(card, fill);
  painter.setPen(QPen(isSelected_ ? Color::cmyCyan().withOpacity(0.65).resolved(look)
                                  : Color::primary(0.08).resolved(look),
                      1));
  painter.drawPath(card);

  const QRectF thumb = thumbnailRect();
  QPainterPath clip;
  clip.addRoundedRect(thumb, 8, 8);
  // The rounded clip applies to the image or warning only. It is undone before the border, whose
  // stroke would otherwise be cut at the corners.
  painter.save();
  painter.setClipPath(clip);
  const bool readable = preview_ && !preview_->isNull();
  if (readable) {
    painter.fillRect(thumb, QColor(0, 0, 0, 13));
    const QRectF inner = thumb.adjusted(8, 8, -8, -8);
    // The image keeps its proportions inside an 8 px inset. In a 148 x 111 thumbnail the inner
    // area is 132 x 95, so a 1200 x 1800 picture is drawn about 63 x 95, centred.
    QSizeF size = QSizeF(preview_->size()).scaled(inner.size(), Qt::KeepAspectRatio);
    const QRectF target(inner.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.drawImage(target, *preview_);
  } else if (preview_) {
    painter.fillRect(thumb, Color::primary(0.55 * 0.16).resolved(look));
    const QImage warning = symbolImage(QStringLiteral("exclamationmark.triangle"), 22, kSystemRed,
                                       devicePixelRatioF());
    if (!warning.isNull()) {
      painter.drawImage(QRectF(thumb.center() - QPointF(11, 11), QSizeF(22, 22)), warning);
    }
  }
  painter.restore();
  // Insetting by half the pen width keeps the whole stroke inside the thumbnail. A missing file's
  // red takes precedence over the selection colour, though a selected card keeps the thicker line.
  const qreal width = isSelected_ ? 2 : 1;
  const QColor border = !fileExists_  ? QColor(255, 59, 48, 191)
                        : isSelected_ ? Color::cmyCyan().resolved(look)
                                      : Color::primary(0.12).resolved(look);
  painter.setPen(QPen(border, width));
  painter.drawRoundedRect(thumb.adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
  if (isSelected_) {
    const QImage badge = symbolImage(QStringLiteral("checkmark.circle.fill"), 17,
                                     Color::cmyCyan().resolved(look), devicePixelRatioF());
    if (!badge.isNull()) {
      painter.drawImage(QRectF(thumb.right() - 7 - 17, thumb.top() + 7, 17, 17), badge);
    }
  }
}

}  // namespace glimra

/*
 * Builds the floating zoom bar from the list of zoomBarItems and fits it into the room it is
 * given. The constructor makes one widget per item; setInputs later walks a fresh list and pairs
 * buttons by position, so the list must keep the same buttons in the same order whatever the
 * inputs. Clicks and slider edits leave as the signals actionTriggered and zoomEdited, and new
 * values come back through setInputs. fitInto tries ever tighter layouts until one fits, and
 * setShowsLabels runs it again with the last room and slider width.
 */
#include "ui/canvas/canvas_zoom_bar.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <optional>
#include <vector>

#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_slider.h"
#include "ui/kit/hover_repaint.h"
#include "ui/kit/key_step.h"
#include "ui/kit/native_slider.h"
#include "ui/kit/symbol_image.h"
#include "ui/kit/themed_label.h"

namespace glimra {
namespace {

constexpr double kSymbolSize = 14;
constexpr double kCaptionSize = 9;
constexpr double kCaptionSpacing = 1;
constexpr int kLabelledMinimum = 36;
constexpr int kIconOnlySide = ZoomBarButton::kIconOnlySide;
constexpr int kLabelledPadding = 8;
constexpr double kActiveFillOpacity = 0.85;
constexpr double kHoverOpacity = 0.1;
constexpr double kSecondaryOpacity = 0.5;
constexpr double kDisabledOpacity = 0.35;
constexpr double kZoomValueSize = 12;
constexpr int kZoomValueWidth = 42;

// A thin upright line between groups of the bar.
class ZoomBarDivider : public QWidget {
 public:
  explicit ZoomBarDivider(QWidget* parent) : QWidget(parent) {
    // Clicks on the line pass through to the bar beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setShowsLabels(true);
  }

  void setShowsLabels(bool showsLabels) { setFixedSize(7, showsLabels ? 36 : 18); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // One unit in the middle of the seven, with three free on either side.
    painter.fillRect(QRectF(3, 0, 1, height()), Color::primary(0.14).resolved(appearanceOf(*this)));
  }
};

// How tightly the bar is laid out, from its natural look to its most compact.
struct ZoomBarDensity {
  bool labels;
  int spacing;
  std::optional<int> sliderWidth;  // none: the slider is hidden
  int iconSide;
  int zoomValueWidth;
  bool tightened;  // not the bar's own look, with or without captions

  // The bar's own look may fill the whole room, with or without captions; a tightened one has to
  // keep to the clear part.
  int width(const ZoomBarRoom& room) const { return tightened ? room.clear : room.whole; }
};

// Ordered from roomiest to tightest, since fitInto stops at the first that fits. Captions go
// first, then spacing and slider width, then the slider itself, then icon and value sizes. Without
// wanted captions the first two rows are the same. The narrow slider never grows: 160 becomes 64,
// but 50 stays 50.
std::vector<ZoomBarDensity> zoomBarDensities(bool wantsLabels, int sliderWidth) {
  constexpr int kNarrowSlider = 64;
  return {
      {wantsLabels, 8, sliderWidth, kIconOnlySide, kZoomValueWidth, false},
      {false, 8, sliderWidth, kIconOnlySide, kZoomValueWidth, false},
      {false, 4, std::min(sliderWidth, kNarrowSlider), kIconOnlySide, kZoomValueWidth, true},
      {false, 3, std::nullopt, 26, kZoomValueWidth, true},
      {false, 2, std::nullopt, 24, 36, true},
  };
}

QPainterPath buttonShape(const QRectF& rect, bool capsule) {
  QPainterPath path;
  if (capsule) {
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
  } else {
    const double side = std::min(rect.width(), rect.height());
    // A circle over the shorter side, centred: a 40 x 24 button gets one 24 across.
    path.addEllipse(QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
  }
  return path;
}

}  // namespace

ZoomBarButton::ZoomBarButton(const ZoomBarItem& item, QWidget* parent)
    : QAbstractButton(parent), item_(item) {
  // Tab reaches it, a click does not take the keys from the canvas.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::ArrowCursor);
  repaintOnHover(*this);
  // item_ already equals the item, so nothing counts as resized; the call is there to apply the
  // tooltip, accessible name, enabled state and visibility.
  setItem(item);
}

void ZoomBarButton::setItem(const ZoomBarItem& item) {
  // Compared before item_ is overwritten. Only the symbol and the caption ask for a new layout
  // from here.
  const bool resized = item.symbol != item_.symbol || item.caption != item_.caption;
  item_ = item;
  setToolTip(item.help);
  setAccessibleName(item.help);
  setEnabled(item.enabled);
  setVisible(item.shown);
  if (resized) updateGeometry();
  update();
}

void ZoomBarButton::setShowsLabels(bool showsLabels) {
  // fitInto calls this for every layout it tries, so an unchanged value must not ask for a new
  // layout or a repaint.
  if (showsLabels == showsLabels_) return;
  showsLabels_ = showsLabels;
  updateGeometry();
  update();
}

void ZoomBarButton::setIconSide(int side) {
  if (side == iconSide_) return;
  iconSide_ = side;
  updateGeometry();
  update();
}

QSize ZoomBarButton::sizeHint() const {
  if (!showsLabels_) return {iconSide_, iconSide_};
  const QFontMetricsF caption(systemFont(kCaptionSize, QFont::Medium));
  const double width = std::max(kSymbolSize, caption.horizontalAdvance(item_.caption));
  const double height = kSymbolSize + kCaptionSpacing + caption.height();
  // A caption 30 wide gives 30 + 2 * 8 = 46; one 15 wide gives 31 and is raised to the minimum of
  // 36.
  return {std::max(kLabelledMinimum, int(std::ceil(width)) + 2 * kLabelledPadding),
          std::max(kLabelledMinimum, int(std::ceil(height)))};
}

void ZoomBarButton::keyPressEvent(QKeyEvent* event) {
  // QAbstractButton still handles the keys that clickedByReturn leaves, such as Space.
  if (!clickedByReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

// Keeps only the last image drawn. Its key joins symbol, colour and pixel ratio, so hovering, a
// theme change or a move to another screen draws it anew. The reference holds until a call with
// another key replaces the image.
const QImage& ZoomBarButton::symbol(const QColor& color) {
  const qreal ratio = devicePixelRatioF();
  const QString key = item_.symbol + QLatin1Char('|') + color.name(QColor::HexArgb) +
                      QLatin1Char('|') + QString::number(ratio);
  if (key != symbolKey_) {
    symbol_ = symbolImage(item_.symbol, kSymbolSize, color, ratio);
    symbolKey_ = key;
  }
  return symbol_;
}

void ZoomBarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  const QRectF bounds = rect();
  const QPainterPath shape = buttonShape(bounds, showsLabels_);
  // The opacity stays set for everything painted below: fill, focus ring, symbol and caption.
  if (!isEnabled()) painter.setOpacity(kDisabledOpacity);
  if (item_.kind == ZoomBarItem::Kind::toggle && item_.active) {
    painter.fillPath(shape,
                     Color::cmyMagenta().withOpacity(kActiveFillOpacity).resolved(appearance));
  }
  // Read at paint time, so it relies on the repaint that repaintOnHover in the constructor
  // arranges.
  const bool hovered = isEnabled() && underMouse();
  if (hovered) {
    QPainterPath capsule;
    const double radius = std::min(bounds.width(), bounds.height()) / 2;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, QColor::fromRgbF(1, 1, 1, kHoverOpacity));
  }
  // Along the capsule, or the circle of a square icon-only button.
  paintFocusRing(painter, *this, std::min(bounds.width(), bounds.height()) / 2);
  const QColor foreground = Color::primary(hovered ? 1.0 : kSecondaryOpacity).resolved(appearance);
  const QImage& symbol = this->symbol(foreground);
  if (!showsLabels_) {
    // Drawn into a rectangle of logical size, whatever the image's pixel count. In a button of
    // side 26 the symbol starts at 13 - 7 = 6.
    painter.drawImage(QRectF(bounds.center() - QPointF(kSymbolSize / 2, kSymbolSize / 2),
                             QSizeF(kSymbolSize, kSymbolSize)),
                      symbol);
    return;
  }
  const QFont font = systemFont(kCaptionSize, QFont::Medium);
  const QFontMetricsF metrics(font);
  // Symbol, gap and caption are centred as one block. With a caption 11 high the block is 14 + 1 +
  // 11 = 26; in a button 36 high it starts at 5 and the caption at 20.
  const double stack = kSymbolSize + kCaptionSpacing + metrics.height();
  const double top = (bounds.height() - stack) / 2;
  painter.drawImage(QRectF((bounds.width() - kSymbolSize) / 2, top, kSymbolSize, kSymbolSize),
                    symbol);
  painter.setFont(font);
  painter.setPen(foreground);
  // Cut with an ellipsis in case the button is narrower than its caption.
  const QString caption = metrics.elidedText(item_.caption, Qt::ElideRight, bounds.width());
  painter.drawText(QRectF(0, top + kSymbolSize + kCaptionSpacing, bounds.width(), metrics.height()),
                   Qt::AlignHCenter | Qt::AlignTop, caption);
}

CanvasZoomBar::CanvasZoomBar(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::ArrowCursor);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(7, 4, 7, 4);
  layout->setSpacing(8);
  // The bar takes the size its layout asks for, so a change in its children resizes it. The canvas
  // watches for that resize and positions the bar again.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Default inputs are enough here, as only the kinds, their order and the first texts matter;
  // setInputs brings the real values.
  for (const ZoomBarItem& item : zoomBarItems({})) {
    switch (item.kind) {
      case ZoomBarItem::Kind::divider: {
        auto* divider = new ZoomBarDivider(this);
        dividers_.push_back(divider);
        layout->addWidget(divider, 0, Qt::AlignVCenter);
        break;
      }
      case ZoomBarItem::Kind::slider: {
        slider_ =
            new GlimSlider(1, ValueRange{0.1, 4.0}, std::nullopt, std::nullopt,
                           GlimControlWidth::fixed(160), GlimControlStyle::magenta(), true, this);
        slider_->setToolTip(item.help);
        slider_->setAccessibleName(item.help);
        // Tab reaches it, a click or drag leaves the keys with the canvas.
        slider_->nativeSlider()->setFocusPolicy(Qt::TabFocus);
        // An arrow zooms as the zoom buttons do, not by a hundredth of the range, which lands
        // on uneven percentages.
        slider_->nativeSlider()->setKeyStep(SliderKeyStep::times(kZoomStep));
        connect(slider_, &GlimSlider::valueEdited, this, &CanvasZoomBar::zoomEdited);
        layout->addWidget(slider_, 0, Qt::AlignVCenter);
        break;
      }
      case ZoomBarItem::Kind::zoomValue: {
        zoomValue_ = new ThemedLabel(item.text, monoFont(kZoomValueSize, QFont::Normal),
                                     Color::primary(kSecondaryOpacity), this);
        zoomValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A fixed width keeps the bar from changing size as the percentage gains or loses a digit.
        zoomValue_->setFixedWidth(kZoomValueWidth);
        zoomValue_->setToolTip(item.help);
        layout->addWidget(zoomValue_, 0, Qt::AlignVCenter);
        break;
      }
      case ZoomBarItem::Kind::button:
      case ZoomBarItem::Kind::toggle: {
        auto* button = new ZoomBarButton(item, this);
        // The action is read from the button at the time of the click, since setItem may have
        // changed it after the connection was made.
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { emit actionTriggered(button->item().action); });
        buttons_.push_back(button);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        break;
      }
    }
  }
}

void CanvasZoomBar::setInputs(const ZoomBarInputs& inputs) {
  std::size_t next = 0;
  for (const ZoomBarItem& item : zoomBarItems(inputs)) {
    if (item.kind == ZoomBarItem::Kind::button || item.kind == ZoomBarItem::Kind::toggle) {
      // Only buttons and toggles move the index on, just as only they were added to buttons_ by
      // the constructor.
      ZoomBarButton* button = buttons_[next++];
      if (!(button->item() == item)) button->setItem(item);
    } else if (item.kind == ZoomBarItem::Kind::zoomValue && zoomValue_->text() != item.text) {
      zoomValue_->setText(item.text);
    }
  }
  // A zoom the slider already shows is not set again, so an edit that comes back unchanged does
  // not disturb it.
  if (slider_->value() != inputs.zoom) slider_->setValue(inputs.zoom);
}

void CanvasZoomBar::setShowsLabels(bool showsLabels) {
  if (wantsLabels_ == showsLabels) return;
  wantsLabels_ = showsLabels;
  fitInto(room_, sliderWidth_);
}

void CanvasZoomBar::fitInto(const ZoomBarRoom& room, int sliderWidth) {
  room_ = room;
  sliderWidth_ = sliderWidth;
  const QSize sizeBefore = size();
  const int densityBefore = density_;
  const std::vector<ZoomBarDensity> densities = zoomBarDensities(wantsLabels_, sliderWidth);
  for (std::size_t index = 0; index < densities.size(); ++index) {
    const ZoomBarDensity& density = densities[index];
    // Set on every pass, so after the loop it names the layout in place, also when none fitted.
    density_ = int(index);
    for (ZoomBarButton* button : buttons_) {
      button->setShowsLabels(density.labels);
      button->setIconSide(density.iconSide);
    }
    for (QWidget* divider : dividers_) {
      // The cast holds because the constructor puts nothing but ZoomBarDivider into dividers_.
      static_cast<ZoomBarDivider*>(divider)->setShowsLabels(density.labels);
    }
    layout()->setSpacing(density.spacing);
    // A hidden widget takes no room in a Qt layout, so the bar shrinks by the slider and its
    // spacing.
    slider_->setVisible(density.sliderWidth.has_value());
    if (density.sliderWidth)
      slider_->setControlWidth(GlimControlWidth::fixed(*density.sliderWidth));
    zoomValue_->setFixedWidth(density.zoomValueWidth);
    // Layout requests from the children would otherwise wait for the event loop. Activating now
    // makes the width read below belong to this layout and not to the one before.
    layout()->invalidate();
    layout()->activate();
    // With 500 whole and 300 clear, a bar 520 wide with captions is passed over and one 480 wide
    // without them is kept. If none fits, the tightest stays, even if wider than its room.
    if (sizeHint().width() <= density.width(room)) break;
  }
  // Laid out as it was, the bar has nothing to draw again: the canvas lays it out after
  // every change of the document, a path drag's steps among them.
  if (size() != sizeBefore || density_ != densityBefore) update();
}

// Gives the first button whose current item has the action, or null when there is none.
ZoomBarButton* CanvasZoomBar::button(ZoomBarItem::Action action) const {
  const auto found = std::find_if(buttons_.begin(), buttons_.end(),
                                  [&](ZoomBarButton* b) { return b->item().action == action; });
  return found == buttons_.end() ? nullptr : *found;
}

QString CanvasZoomBar::zoomText() const {
  return zoomValue_->text();
}

void CanvasZoomBar::keyPressEvent(QKeyEvent* event) {
  // A key its control leaves goes no further: the canvas below would take Delete or Escape
  // to the selection while the keys are seen on the bar.
  event->accept();
}

void CanvasZoomBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Only the glass capsule is painted here; the child widgets paint themselves over it.
  paintGlass(painter, GlassShape::capsule(QRectF(rect())), appearanceOf(*this));
}

}  // namespace glimra

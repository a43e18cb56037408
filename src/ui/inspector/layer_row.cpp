/*
 * Shows one layer as a row with an icon, a title, a subtitle and up to three icon buttons, and
 * builds a context menu from the same content. setContent replaces that content as a whole, and
 * which buttons and menu entries appear follows from the closures and optional values it holds.
 * Buttons, clicks and keys look the closures up when they fire, whereas a menu keeps the copies it
 * was built with. Hover and press state live in the row itself and steer its painting and its
 * click detection.
 */
#include "ui/inspector/layer_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/inspector/row_icon_button_view.h"
#include "ui/kit/appearance.h"
#include "ui/kit/fill_swatch_icon.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

using Kind = StickerCutLayer::Kind;
using Fill = std::function<void(const QColor&)>;

// Replaces the resolved colour's alpha instead of multiplying it, so any transparency the colour
// already had is lost.
QColor withAlpha(const Color& color, Appearance appearance, qreal alpha) {
  QColor resolved = color.resolved(appearance);
  resolved.setAlphaF(alpha);
  return resolved;
}

// Each entry holds its own copy of the closure and its colour, so it does not depend on the
// arguments after this returns. Without a sheet colour the submenu offers only black and white.
void addFillMenu(QMenu& menu, const Fill& fill, const std::optional<QColor>& sheetColor) {
  QMenu* sub = menu.addMenu(symbolIcon(QStringLiteral("paintpalette.fill")),
                            QStringLiteral("Fill Background"));
  const auto add = [&](const QString& title, const QColor& color) {
    sub->addAction(fillSwatchIcon(color), title, [fill, color] { fill(color); });
  };
  add(QStringLiteral("Black"), QColor::fromRgbF(0, 0, 0, 1));
  add(QStringLiteral("White"), QColor::fromRgbF(1, 1, 1, 1));
  if (sheetColor) add(QStringLiteral("Sheet Color"), *sheetColor);
}

void addCutGroup(QMenu& menu, const LayerRowContent::CutLayerMenuBindings& cut) {
  // The label names the state a click leads to: while perfCut is true the entry reads "Kiss-cut"
  // and sends false.
  menu.addAction(symbolIcon(cut.perfCut ? QStringLiteral("scissors")
                                        : QStringLiteral("scissors.badge.ellipsis")),
                 cut.perfCut ? QStringLiteral("Kiss-cut") : QStringLiteral("Perf-cut"),
                 [set = cut.setPerfCut, value = !cut.perfCut] {
                   if (set) set(value);
                 });
  QMenu* kinds = menu.addMenu(QStringLiteral("Change Cut Type"));
  const std::pair<const char*, Kind> items[] = {{"Trace", Kind::imageTrace},
                                                {"SVG", Kind::svg},
                                                {"Rectangle", Kind::rectangle},
                                                {"Ellipse", Kind::ellipse}};
  for (const auto& [title, kind] : items) {
    // The structured binding is copied into a capture of its own, so each action keeps its kind
    // after the loop's array is gone.
    kinds->addAction(QString::fromLatin1(title), [change = cut.changeKind, chosen = kind] {
      if (change) change(chosen);
    });
  }
  menu.addAction(symbolIcon(cut.isEditingPath ? QStringLiteral("checkmark.circle")
                                              : QStringLiteral("pencil.and.outline")),
                 cut.isEditingPath ? QStringLiteral("Done Editing") : QStringLiteral("Edit Path"),
                 [toggle = cut.toggleEditPath] {
                   if (toggle) toggle();
                 });
  if (cut.fillBackground) addFillMenu(menu, cut.fillBackground, std::nullopt);
  if (cut.cropToCutLine) {
    menu.addAction(symbolIcon(QStringLiteral("crop")), cut.cropTitle, cut.cropToCutLine);
  }
  // Sets the cut entries apart from those for visibility and deletion. If only Delete follows, its
  // own separator comes right after this one, and QMenu collapses the two into one.
  menu.addSeparator();
}

}  // namespace

// One line that loses its beginning when it does not fit: a layer's summary keeps its end.
class LayerRow::HeadElidedLabel : public QWidget {
 public:
  explicit HeadElidedLabel(QWidget* parent) : QWidget(parent) {
    setFont(monoFont(9, QFont::Normal));
    // With its width hint ignored, a long summary cannot widen the row; it takes whatever width
    // the layout leaves and is elided to that.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  const QString& text() const { return text_; }
  void setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // A repaint is enough, without a new layout pass: the width hint is ignored and the height
    // depends on the font alone.
    update();
  }
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_), metrics.height()};
  }
  QSize minimumSizeHint() const override { return {0, QFontMetrics(font()).height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(Color::themeTextSecondary().resolved(appearanceOf(*this)));
    // Eliding at paint time fits the text to the current width after every resize, while text()
    // still returns the whole string.
    const QString shown = QFontMetrics(font()).elidedText(text_, Qt::ElideLeft, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
  }

 private:
  QString text_;
};

// Builds every part once; setContent later only updates and shows or hides them, so the widgets
// survive a refresh.
LayerRow::LayerRow(QWidget* parent) : QWidget(parent) {
  // Tab reaches it; a click runs its action without taking the keys from where they were.
  setFocusPolicy(Qt::TabFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 5, 8, 5);
  layout->setSpacing(4);

  auto* iconBox = new QWidget(this);
  // A fixed column keeps the titles of different rows aligned, however wide their symbols are.
  iconBox->setFixedWidth(16);
  auto* iconLayout = new QHBoxLayout(iconBox);
  iconLayout->setContentsMargins(0, 0, 0, 0);
  icon_ = new SymbolView(QString(), 11, Color::cmyMagenta(), iconBox);
  iconLayout->addWidget(icon_, 0, Qt::AlignCenter);

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(1);
  title_ = new QLabel(this);
  title_->setFont(systemFont(11, QFont::DemiBold));
  title_->setWordWrap(true);
  // A title that happens to look like markup is shown literally.
  title_->setTextFormat(Qt::PlainText);
  subtitle_ = new HeadElidedLabel(this);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);

  layout->addWidget(iconBox);
  // The text column takes all the spare width, which keeps the buttons at the right edge.
  layout->addLayout(texts, 1);
  removeBackground_ = new RowIconButtonView(this);
  visibility_ = new RowIconButtonView(this);
  delete_ = new RowIconButtonView(this);
  for (RowIconButtonView* button : {removeBackground_, visibility_, delete_}) {
    // Hidden until setContent finds a use for the button; a hidden widget takes no room in the
    // layout.
    button->hide();
    layout->addWidget(button);
  }
  // This look and the delete button's stay the same for the life of the row; the visibility button
  // gets its look in setContent, as it depends on the state.
  removeBackground_->setLook({QStringLiteral("person.and.background.dotted"),
                              Color::themeTextSecondary(), QStringLiteral("Remove Background")});
  delete_->setLook({QStringLiteral("trash"), Color::signalRed(), QStringLiteral("Delete"), true});

  // The closures are read when the button is pressed, so a refresh in between is honoured.
  connect(removeBackground_, &QAbstractButton::clicked, this, [this] {
    if (content_.onRemoveBackground) content_.onRemoveBackground();
  });
  connect(visibility_, &QAbstractButton::clicked, this, [this] {
    if (content_.visible && content_.setVisible) content_.setVisible(!*content_.visible);
  });
  connect(delete_, &QAbstractButton::clicked, this, [this] {
    if (content_.onDelete) content_.onDelete();
  });
}

QString LayerRow::subtitle() const {
  return subtitle_->text();
}

void LayerRow::setContent(const LayerRowContent& content) {
  // The row itself draws only whether it is selected; its parts redraw what changes in them.
  const bool restyled = content.selected != content_.selected;
  // Must follow the comparison above, which needs the old selection.
  content_ = content;
  // A layer without a visibility value counts as shown. A hidden one is muted even when it brings
  // its own tint.
  const bool hidden = content.visible && !*content.visible;
  icon_->setSymbol(content.icon, hidden ? Color::themeTextMuted()
                                        : content.iconTint.value_or(Color::cmyMagenta()));
  if (title_->text() != content.title) title_->setText(content.title);
  subtitle_->setText(content.subtitle);

  // The button needs both the flag and the closure, while the menu entry needs the closure alone.
  removeBackground_->setVisible(content.showRemoveBackgroundButton &&
                                content.onRemoveBackground != nullptr);
  visibility_->setVisible(content.visible.has_value());
  if (content.visible) {
    // The button's eye shows the present state and its text the action: a hidden layer has the
    // slashed eye and "Show". In the context menu the symbol stands for the action instead.
    visibility_->setLook(
        *content.visible
            ? RowIconButton{QStringLiteral("eye.fill"), Color::cmyCyan(), QStringLiteral("Hide")}
            : RowIconButton{QStringLiteral("eye.slash.fill"), Color::themeTextMuted(),
                            QStringLiteral("Show")});
  }
  delete_->setVisible(content.onDelete != nullptr);
  if (restyled) update();
}

// Adds an entry only for what the content provides, so the menu can come out empty. Closures and
// the visibility value are copied in, so a setContent while the menu is open does not change what
// its entries do.
QMenu* LayerRow::contextMenu(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  const LayerRowContent& c = content_;
  if (c.onRename) {
    menu->addAction(symbolIcon(QStringLiteral("pencil")), QStringLiteral("Rename…"), c.onRename);
  }
  if (c.onRemoveBackground) {
    menu->addAction(symbolIcon(QStringLiteral("person.and.background.dotted")),
                    QStringLiteral("Remove Background"), c.onRemoveBackground);
  }
  if (c.onReplaceImage) {
    menu->addAction(symbolIcon(QStringLiteral("photo.on.rectangle")),
                    QStringLiteral("Replace Image…"), c.onReplaceImage);
  }
  if (c.onFillBackground) addFillMenu(*menu, c.onFillBackground, c.sheetFillColor);
  if (c.cutBindings) addCutGroup(*menu, *c.cutBindings);
  if (c.visible) {
    const bool shown = *c.visible;
    menu->addAction(symbolIcon(shown ? QStringLiteral("eye.slash") : QStringLiteral("eye")),
                    shown ? QStringLiteral("Hide") : QStringLiteral("Show"),
                    [set = c.setVisible, shown] {
                      if (set) set(!shown);
                    });
  }
  if (c.onDelete) {
    menu->addSeparator();
    menu->addAction(symbolIcon(QStringLiteral("trash")), QStringLiteral("Delete"), c.onDelete);
  }
  return menu;
}

void LayerRow::mousePressEvent(QMouseEvent* event) {
  // Pressing another button during a left press clears the flag, and the pending click is dropped.
  pressed_ = event->button() == Qt::LeftButton;
}

void LayerRow::mouseReleaseEvent(QMouseEvent* event) {
  // A click counts only when the left button goes down and comes up inside the row, so dragging
  // off before release cancels it.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click && content_.action) content_.action();
}

void LayerRow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = contextMenu(this);
  // The menu is a child of the row, so without this each one opened would stay until the row is
  // deleted.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (menu->isEmpty()) {
    // An empty menu is never shown and so never closes, which means delete-on-close would not
    // remove it.
    menu->deleteLater();
    return;
  }
  // A popup, not a nested loop: the row may be refreshed or removed while the menu is open,
  // and the menu goes with it. The menu key opens it below the row's title.
  menu->popup(event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(24, height()))
                                                             : event->globalPos());
}

void LayerRow::keyPressEvent(QKeyEvent* event) {
  // The keypad's Enter arrives with KeypadModifier set and still counts as plain; Shift+Return
  // does not and goes to the base class.
  const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
  const int key = event->key();
  if (plain && content_.action &&
      (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    content_.action();
    return;
  }
  // The base class ignores the key, which lets it travel on to the parent widget.
  QWidget::keyPressEvent(event);
}

void LayerRow::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void LayerRow::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void LayerRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance look = appearanceOf(*this);
  // Selection wins over hover: a selected row keeps its magenta fill at 0.16 and border at 0.7
  // under the pointer, while hover alone gives the surface colour at 0.42 and a border at 0.24.
  if (content_.selected || hovered_) {
    const QColor fill = content_.selected ? withAlpha(Color::cmyMagenta(), look, 0.16)
                                          : withAlpha(Color::themeSurface(), look, 0.42);
    const QColor border = withAlpha(Color::cmyMagenta(), look, content_.selected ? 0.7 : 0.24);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, fill);
    // The border lies inside the shape.
    QPainterPath inner;
    // A pen 1 wide is centred on its path, so the path is inset by half of that and the radius
    // shrinks from 8 to 7.5. On a row 200 wide the path runs from 0.5 to 199.5 and the stroke
    // covers 0 to 200.
    inner.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    painter.setPen(QPen(border, 1));
    painter.drawPath(inner);
  }
  // The hover shadows of the icon buttons fall on the row.
  for (const RowIconButtonView* button : {removeBackground_, visibility_, delete_}) {
    // A child widget cannot paint outside its own rectangle, so the row draws the shadow around
    // the button's geometry.
    if (!button->isVisible() || button->hoverProgress() <= 0) continue;
    button->look().paintShadow(painter, QRectF(button->geometry()), button->hoverProgress(), look);
  }
  // Drawn last so that neither the fill nor a button's shadow covers the ring.
  paintFocusRing(painter, *this, 8);
}

}  // namespace glimra

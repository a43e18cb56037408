/*
 * Shows the sheet's current background with the buttons that fit it. refresh() gathers the status,
 * the stored library and the colour text into one snapshot, and rebuild() replaces the whole body
 * when that snapshot differs from the last one. The buttons call the background commands, which
 * write to the state; the new look appears on the next refresh(). The builder functions return
 * widgets that mostly have no parent yet, and adding them to the body's layout gives them their
 * owner.
 */
#include "ui/inspector/background_controls.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "library/background_library.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/glim_menu_button.h"
#include "ui/kit/menu_text.h"
#include "ui/kit/symbol_image.h"
#include "ui/kit/themed_label.h"

namespace glimra {

namespace {

// The symbol in a small glass circle at the start of a status row.
class SymbolCircle : public QWidget {
 public:
  // The fixed size of 26 is what the paint offsets rely on: a 13 wide symbol is centred at (26 -
  // 13) / 2 = 6.5.
  SymbolCircle(QString symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
    setFixedSize(26, 26);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(*this);
    paintGlass(painter, GlassShape::circle(QRectF(rect())), appearance);
    // The symbol is made for the screen's pixel ratio and drawn into a 13 by 13 logical rectangle,
    // so its size on the widget stays the same on dense displays.
    const QImage image =
        symbolImage(symbol_, 13, Color::cmyMagenta().resolved(appearance), devicePixelRatioF());
    painter.drawImage(QRectF(6.5, 6.5, 13, 13), image);
  }

 private:
  QString symbol_;
};

// The colour picker's face: the palette symbol and the colour's text on a glass field.
class ColorPickerButton : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;
  QSize sizeHint() const override { return {160, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(*this);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 8, 8);
    painter.fillPath(shape, Color::themeSurface().withOpacity(0.86).resolved(appearance));
    paintGlass(painter, GlassShape::chrome(bounds, 8), appearance);
    QPainterPath inner;
    // The inner edge is inset by 0.7 and its radius reduced by the same amount, 8 - 0.7 = 7.3, so
    // the border keeps an even width round the corners.
    inner.addRoundedRect(bounds.adjusted(0.7, 0.7, -0.7, -0.7), 7.3, 7.3);
    painter.fillPath(insideBorderRing(shape, inner), Color::primary(0.1).resolved(appearance));
    const QColor ink = palette().color(QPalette::WindowText);
    painter.drawImage(QRectF(8, (bounds.height() - 13) / 2, 13, 13),
                      symbolImage(QStringLiteral("paintpalette"), 13, ink, devicePixelRatioF()));
    paintFocusRing(painter, *this, 8);
    painter.setPen(ink);
    const QFont font = systemFont(11, QFont::Medium);
    // The text starts at 29, which is 8 of margin, 13 of symbol and 8 of gap. The width drops by
    // 37 to leave another 8 at the right edge.
    const QRectF textRect(29, 0, bounds.width() - 37, bounds.height());
    FittedText::fit(font, text(), textRect.width(), 0.8)
        .draw(painter, font, textRect, Qt::AlignLeft | Qt::AlignVCenter);
  }
};

}  // namespace

BackgroundControls::BackgroundControls(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout has to exist by now, because rebuild() adds the body to it. With shown_ still empty
  // the comparison in refresh() fails, so this first call builds the section.
  refresh();
}

void BackgroundControls::refresh() {
  const std::string globalPath = state_.defaults().text(kDefaultBackgroundPathKey).value_or("");
  // The colour text is part of the snapshot because the status does not hold it: going from
  // "#FF0000" to "#00FF00" leaves the status equal, yet the picker has to show the new text.
  Shown now{BackgroundStatus::of(state_.sheetSettings(), globalPath),
            storedBackgroundLibrary(state_.defaults()),
            state_.sheetSettings().backgroundColorHex.value_or("")};
  if (shown_ == now) return;
  // Stored before rebuild(), since libraryMenu() reads the library from shown_.
  shown_ = std::move(now);
  status_ = shown_->status;
  rebuild();
}

GlimButton* BackgroundControls::button(const QString& text, bool destructive) {
  // Returned without a parent; the caller has to put it in a layout that ends up on the body.
  auto* result =
      new GlimButton(text, GlimControlWidth::flexible(),
                     destructive ? GlimControlStyle::red() : GlimControlStyle::magenta(), false);
  return result;
}

QWidget* BackgroundControls::imageRow(const QString& title, const QString& path) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new SymbolCircle(QStringLiteral("photo"), row));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(new ThemedLabel(title, systemFont(11, QFont::Medium), Color::primary(1), row));
  auto* file = new QLabel(row);
  file->setFont(monoFont(10, QFont::Normal));
  file->setForegroundRole(QPalette::PlaceholderText);
  file->setText(QFileInfo(path).fileName());
  // The label shows just the file name, so the tooltip carries the full path.
  file->setToolTip(path);
  // An explicit small minimum replaces the one a QLabel derives from its text, so a long file name
  // cannot force the inspector wider.
  file->setMinimumWidth(10);
  texts->addWidget(file);
  layout->addLayout(texts, 1);
  // Keeps statusText() equal to the title on screen.
  statusText_ = title;
  return row;
}

QWidget* BackgroundControls::colorRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new SymbolCircle(QStringLiteral("paintpalette"), row));
  statusText_ = QStringLiteral("Color background");
  layout->addWidget(
      new ThemedLabel(statusText_, systemFont(11, QFont::Medium), Color::primary(1), row), 1);
  return row;
}

QWidget* BackgroundControls::colorPicker() {
  const auto& hex = state_.sheetSettings().backgroundColorHex;
  const bool hasColor = hex && !hex->empty();
  auto* picker = new ColorPickerButton;
  // actionButtons() leaves the picker out by this exact name, so the two strings must stay the
  // same.
  picker->setObjectName(QStringLiteral("sheet-background-color-picker"));
  picker->setText(hasColor ? QString::fromStdString(*hex) : QStringLiteral("Color"));
  picker->setToolTip(hasColor ? QStringLiteral("Change background color")
                              : QStringLiteral("Select background color"));
  picker->setMinimumHeight(32);
  picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  picker->setCursor(Qt::PointingHandCursor);
  connect(picker, &QAbstractButton::clicked, this, [this, picker] {
    // Read again on the click, so the dialog opens on the colour the sheet has then. Without one
    // it opens on white.
    const auto& current = state_.sheetSettings().backgroundColorHex;
    std::optional<Color> initial;
    if (current && !current->empty()) initial = Color::fromHex(QString::fromStdString(*current));
    const QColor chosen = QColorDialog::getColor(initial ? initial->light : QColor(Qt::white),
                                                 picker, QStringLiteral("Background Color"));
    // A cancelled dialog returns an invalid colour, which leaves the sheet as it was.
    if (chosen.isValid()) setBackgroundColor(state_, hexString(chosen));
  });
  return picker;
}

QWidget* BackgroundControls::libraryMenu() {
  // Returns null for an empty library, and the callers in rebuild() have to skip it.
  if (shown_->library.empty()) return nullptr;
  auto* menuButton = new GlimMenuButton(QStringLiteral("Use Library"), GlimControlWidth::flexible(),
                                        GlimControlStyle::magenta(), false);
  for (const BackgroundLibraryItem& item : shown_->library) {
    QAction* action =
        menuButton->menu()->addAction(literalMenuText(QString::fromStdString(item.name)));
    // An entry whose file is gone stays listed but cannot be chosen. The check happens when the
    // menu is made, not when it opens.
    action->setEnabled(QFileInfo::exists(QString::fromStdString(item.path)));
    // The item is captured by value because the next refresh() may replace the list that the loop
    // variable refers to.
    connect(action, &QAction::triggered, this,
            [this, item] { applyLibraryBackground(state_, item); });
  }
  return menuButton;
}

void BackgroundControls::rebuild() {
  // The section's widgets change with what the sheet shows; none of them holds a drag, so
  // they are made again for the new state.
  if (body_) {
    body_->hide();
    layout()->removeWidget(body_);
    // Deletion waits for the event loop, since a rebuild may be running inside a click from one of
    // these very buttons. Hiding the old body and taking it out of the layout keeps it off the
    // screen until then.
    body_->deleteLater();
  }
  body_ = new QWidget(this);
  layout()->addWidget(body_);
  auto* stack = new QVBoxLayout(body_);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(12);

  // Connects a button and hands it back, so that it can be made and wired inside a list. The
  // connection keeps its own copy of the action.
  const auto add = [this](GlimButton* b, const std::function<void()>& action) {
    connect(b, &QAbstractButton::clicked, this, action);
    return b;
  };
  std::vector<QWidget*> actions;
  switch (status_.kind) {
    case BackgroundStatus::Kind::sheetImage:
      stack->addWidget(imageRow(QStringLiteral("Sheet background"), status_.imagePath));
      actions = {
          add(button(QStringLiteral("Change"), false), [this] { chooseBackgroundImage(state_); }),
          libraryMenu(),
          add(button(QStringLiteral("Use Global"), false), [this] { useGlobalBackground(state_); }),
          add(button(QStringLiteral("Clear"), true), [this] { clearBackground(state_); })};
      break;
    case BackgroundStatus::Kind::globalImage:
      stack->addWidget(imageRow(QStringLiteral("Global background"), status_.imagePath));
      actions = {add(button(QStringLiteral("Change..."), false),
                     [this] { chooseBackgroundImage(state_); }),
                 libraryMenu(), add(button(QStringLiteral("Clear Global"), true), [this] {
                   // Clears this sheet's use of the global image; the default path in the user
                   // defaults is not touched.
                   clearBackground(state_);
                 })};
      break;
    case BackgroundStatus::Kind::color:
    case BackgroundStatus::Kind::none: {
      if (status_.kind == BackgroundStatus::Kind::color) {
        stack->addWidget(colorRow());
      } else {
        statusText_ = QStringLiteral("No background selected");
        auto* none = new QLabel(statusText_, body_);
        none->setFont(systemFont(11, QFont::Normal));
        none->setForegroundRole(QPalette::PlaceholderText);
        stack->addWidget(none);
      }
      auto* column = new QVBoxLayout;
      column->setSpacing(8);
      column->addWidget(colorPicker());
      // A sheet with a colour gets a Clear button under the picker. Without one there is nothing
      // to clear, so the ways to choose an image are offered.
      if (status_.hasColor) {
        GlimButton* clear =
            add(button(QStringLiteral("Clear"), true), [this] { clearBackground(state_); });
        clear->setFixedHeight(32);
        column->addWidget(clear);
      } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(add(button(QStringLiteral("Pick Image..."), false),
                           [this] { chooseBackgroundImage(state_); }));
        if (QWidget* menu = libraryMenu()) row->addWidget(menu);
        column->addLayout(row);
      }
      // The column's widgets have no parent until this call attaches the column to the body's
      // layout. From then on they belong to the body and actionButtons() can find them.
      stack->addLayout(column);
      return;
    }
  }
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  int cell = 0;
  for (QWidget* action : actions) {
    // A missing library menu is skipped without using up a cell, so no hole appears. For a sheet
    // image without a library, Change and Use Global fill the first row and Clear starts the
    // second; with one, the four buttons fill two rows.
    if (!action) continue;
    grid->addWidget(action, cell / 2, cell % 2);
    ++cell;
  }
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  stack->addLayout(grid);
}

std::vector<QAbstractButton*> BackgroundControls::actionButtons() const {
  std::vector<QAbstractButton*> buttons;
  if (!body_) return buttons;
  // The search goes through all levels, so buttons nested in rows are found too. An old body
  // awaiting deletion is not searched.
  for (QAbstractButton* b : body_->findChildren<QAbstractButton*>()) {
    if (b->objectName() != QStringLiteral("sheet-background-color-picker")) buttons.push_back(b);
  }
  return buttons;
}

QAbstractButton* BackgroundControls::actionButton(const QString& text) const {
  for (QAbstractButton* b : actionButtons()) {
    // The text must match exactly: "Change" belongs to a sheet image and "Change..." to the global
    // one.
    if (b->text() == text) return b;
  }
  return nullptr;
}

QString BackgroundControls::statusText() const {
  return statusText_;
}

}  // namespace glimra

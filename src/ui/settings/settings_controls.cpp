/*
 * Supplies the pieces that settings views are laid out from: labels, rows, cards, a number field
 * and functions that configure controls of the kit. Text labels come from makeLabel, and the cards
 * and the number field share paintCard, which takes its colours from the widget's palette and
 * appearance at each paint. Content handed in without a parent is adopted by the layout it is
 * placed in, so the surrounding widget deletes it. NumField keeps its number apart from the typed
 * text: a commit parses the text, stores and announces the number, then rewrites the text from
 * what is stored.
 */
#include "ui/settings/settings_controls.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kit/appearance.h"
#include "ui/kit/brand_rule_view.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring_push_button.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/glim_slider.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/symbol_image.h"
#include "ui/kit/tinted_label.h"
#include "ui/settings/number_field_text.h"

namespace glimra {

namespace {

// Works on its own copy, so the caller's font stays as it was. The spacing is added after each
// letter; a negative one, such as the -0.4 of the tab title, draws the letters together.
QFont tracked(QFont font, qreal spacing) {
  font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  return font;
}

// The platform's control background in the widget's look.
QColor controlBackground(const QWidget& widget, double opacity) {
  QColor color = widget.palette().color(QPalette::Base);
  // Replaces the alpha of the Base colour instead of scaling it, so 0.5 gives half cover whatever
  // alpha the palette had.
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

// The opacity counts relative to 0.5: passing 0.5 draws the line at 0.12, passing 1.0 at 0.24. The
// strip is half a unit high and ends exactly at the widget's lower edge.
void paintHairlineDivider(QPainter& painter, const QWidget& widget, double opacity) {
  const QColor line = Color::primary(0.12 * opacity / 0.5).resolved(appearanceOf(widget));
  painter.fillRect(QRectF(0, widget.height() - 0.5, widget.width(), 0.5), line);
}

}  // namespace

// Without a parent, the label has to be placed in a widget's layout afterwards, or nothing deletes
// it.
TintedLabel* makeLabel(const QString& text, const QFont& font, const Color& color, bool wraps,
                       QWidget* parent) {
  auto* label = new TintedLabel(text, color, parent);
  label->setFont(font);
  label->setWordWrap(wraps);
  return label;
}

// Capitals are made here, so callers pass the title in normal case. The rule alone has a stretch
// factor and therefore takes all the width that symbol and title leave.
SettingsSection::SettingsSection(const QString& title, const QString& icon, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 18, 0, 4);
  row->setSpacing(8);
  row->addWidget(new SymbolView(icon, 12, Color::cmyMagenta(), this), 0, Qt::AlignVCenter);
  row->addWidget(makeLabel(title.toUpper(), tracked(monoFont(11, QFont::Bold), 0.8),
                           Color::themeTextSecondary(), false, this),
                 0, Qt::AlignVCenter);
  auto* rule = new BrandRuleView(false, this);
  rule->setFixedHeight(2);
  row->addWidget(rule, 1, Qt::AlignVCenter);
}

SetRow::SetRow(const QString& label, const std::optional<QString>& sub, std::optional<Color> accent,
               QWidget* content, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 9, 0, 9);
  row->setSpacing(24);
  // Without a sub-label sub_ stays null: makeLabelColumn skips it and subLabel() returns null,
  // which callers have to expect.
  if (sub) sub_ = makeLabel(*sub, systemFont(11, QFont::Normal), Color::primary(0.55));
  row->addWidget(makeLabelColumn(220,
                                 makeLabel(label, systemFont(13, QFont::Medium),
                                           accent.value_or(Color::primary(0.85))),
                                 sub_, 2),
                 0, Qt::AlignVCenter);
  // The content gets no stretch and the empty space goes behind it, so controls of different
  // widths all start at the same place, 220 + 24 = 244 from the left edge.
  row->addWidget(content, 0, Qt::AlignVCenter);
  row->addStretch(1);
}

void SetRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintHairlineDivider(painter, *this, 0.5);
}

CompactField::CompactField(const QString& label, const std::optional<QString>& sub,
                           QWidget* content, QWidget* parent)
    : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(12, 12, 12, 12);
  stack->setSpacing(6);
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  line->addWidget(
      makeLabel(label, systemFont(12, QFont::Medium), Color::primary(0.85), false, this));
  // Pushes the control to the right edge. In a narrow card the stretch shrinks to nothing, and the
  // fixed spacing after it still keeps label and control apart.
  line->addStretch(1);
  line->addSpacing(8);
  line->addWidget(content, 0, Qt::AlignVCenter);
  // The label already belongs to the card, but the control gets its parent only here, when the
  // line joins a layout that has a widget.
  stack->addLayout(line);
  if (sub) {
    QLabel* subLabel =
        makeLabel(*sub, systemFont(10, QFont::Normal), Color::primary(0.55), true, this);
    // Two lines at most: the card grows to fit them and never squeezes them.
    const int twoLines = QFontMetrics(subLabel->font()).lineSpacing() * 2;
    subLabel->setMaximumHeight(twoLines);
    subLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    stack->addWidget(subLabel);
  }
  // Takes up spare height when a taller neighbour stretches the card, so that label and control
  // stay at the top.
  stack->addStretch(1);
}

void CompactField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintCard(painter, rect(), *this);
}

// The column is returned without a parent and adopts both labels through its layout. Any alignment
// the labels had is overwritten, and a null sub leaves a column of one line.
QWidget* makeLabelColumn(int width, QLabel* label, QLabel* sub, int spacing) {
  auto* column = new QWidget;
  column->setFixedWidth(width);
  auto* labels = new QVBoxLayout(column);
  labels->setContentsMargins(0, 0, 0, 0);
  labels->setSpacing(spacing);
  for (QLabel* line : {label, sub}) {
    if (!line) continue;
    line->setAlignment(Qt::AlignRight | Qt::AlignTop);
    labels->addWidget(line);
  }
  return column;
}

SettingsCard::SettingsCard(qreal radius, double fillOpacity, QWidget* parent)
    : QWidget(parent), radius_(radius), fillOpacity_(fillOpacity) {}

void SettingsCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintCard(painter, rect(), *this, radius_, fillOpacity_);
}

void paintCard(QPainter& painter, const QRectF& rect, const QWidget& widget, qreal radius,
               double fillOpacity, double strokeOpacity) {
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The inset is half the pen width, so the border stays inside the rectangle: at a width of 100
  // the path runs from 0.25 to 99.75 and the stroke covers 0 to 100. Without it the outer half of
  // the line would be clipped.
  shape.addRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
  painter.fillPath(shape, controlBackground(widget, fillOpacity));
  // Stroked after the fill, which would otherwise cover the inner half of the border. The pen and
  // the antialiasing stay set on the painter for whatever the caller draws next.
  painter.setPen(QPen(Color::primary(strokeOpacity).resolved(appearanceOf(widget)), 0.5));
  painter.drawPath(shape);
}

NumField::NumField(const QString& unit, int width, int decimals, std::optional<double> minimum,
                   std::optional<double> maximum, QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      decimals_(decimals),
      minimum_(minimum),
      maximum_(maximum) {
  setFixedWidth(width);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(0);
  // The line edit loses its frame, background and focus ring, because paintEvent draws the card
  // beneath it and that has to show through.
  edit_->setFrame(false);
  edit_->setFont(monoFont(12, QFont::Normal));
  edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  edit_->setPalette(palette);
  // Lets this widget see the focus changes of the line edit, which go to the edit and not to its
  // parent.
  edit_->installEventFilter(this);
  row->addWidget(edit_, 1);
  QLabel* unitLabel =
      makeLabel(unit, monoFont(10, QFont::Normal), Color::primary(0.4), false, this);
  unitLabel->setContentsMargins(4, 0, 0, 0);
  row->addWidget(unitLabel);
  // Return leaves the focus in the field, so no focus event would commit the text at that moment.
  connect(edit_, &QLineEdit::returnPressed, this, &NumField::commit);
  syncText();
}

// Emits nothing, so a slot connected to valueCommitted may call it without starting a loop.
void NumField::setValue(double value) {
  value_ = value;
  if (!edit_->hasFocus()) syncText();
}

// The number is stored before the signal, so a slot that reads value() sees the new one. The text
// is rewritten after it, even with focus: if a slot answers a typed 12 with setValue(10), the
// field ends up showing 10. Unreadable text changes nothing and is replaced by the stored value.
// The old value isn't compared, so an unchanged number is reported too, for example when Return is
// followed by leaving the field.
void NumField::commit() {
  if (const auto number = committedNumber(edit_->text(), minimum_, maximum_)) {
    value_ = *number;
    emit valueCommitted(*number);
  }
  syncText();
}

void NumField::syncText() {
  edit_->setText(numberFieldText(value_, decimals_));
}

bool NumField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    // The filter runs before the line edit handles the event, so what the edit selects on entry by
    // Tab is the fresh text.
    if (event->type() == QEvent::FocusIn) syncText();
    if (event->type() == QEvent::FocusOut) commit();
  }
  // Passes the event on; returning true for focus events would keep the line edit from handling
  // them.
  return QWidget::eventFilter(watched, event);
}

// The focus check matters: without it, hiding a tab would commit every number field on it, touched
// or not.
void NumField::hideEvent(QHideEvent* event) {
  // Typed text is saved when the window closes or the tab changes under the user.
  if (edit_->hasFocus()) commit();
  QWidget::hideEvent(event);
}

void NumField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintCard(painter, rect(), *this, 5, 1.0, 0.12);
}

GlimSlider* makeSettingsSlider(double value, double lower, double upper, const Color& tint,
                               int width, QWidget* parent) {
  const GlimControlStyle style{tint,
                               Color::primary(0.12),
                               Color::themeSurface(),
                               Color::primary(0.1),
                               Color::themeTextSecondary(),
                               Color::themeTextMuted(),
                               Color::themeInk(),
                               8,
                               std::nullopt};
  auto* slider = new GlimSlider(value, {lower, upper}, std::nullopt, numberFieldText(value, 0),
                                GlimControlWidth::fixed(width), style, true, parent);
  // The text given at construction covers just the starting value, so each edit has to renew it.
  // With the slider as context object, the connection ends with it and the captured pointer can't
  // outlive it.
  QObject::connect(slider, &GlimSlider::valueEdited, slider, [slider](double edited) {
    slider->setTrailingText(numberFieldText(edited, 0));
  });
  return slider;
}

QPushButton* makeProminentButton(const QString& text, const QString& symbol, QWidget* parent) {
  auto* button = new FocusRingPushButton(text, parent);
  if (!symbol.isEmpty()) {
    button->setIcon(QIcon(QPixmap::fromImage(symbolImage(symbol, 14, Qt::white, 2))));
  }
  button->setDefault(true);
  // The style's own button, with the brand's tint behind white text.
  QPalette palette = button->palette();
  // Resolved for the light appearance on purpose of the white text: the tint is the same in dark
  // mode and doesn't follow later appearance changes.
  palette.setColor(QPalette::Button, Color::cmyMagenta().resolved(Appearance::light));
  palette.setColor(QPalette::ButtonText, Qt::white);
  button->setPalette(palette);
  return button;
}

GlimToggle* makeSettingsToggle(bool isOn, bool animates, QWidget* parent) {
  return new GlimToggle(isOn, std::nullopt, std::nullopt, GlimControlWidth::fixed(44),
                        GlimControlStyle::green(), animates, parent);
}

QWidget* makeTabHeader(const QString& eyebrow, const QString& title, const QString& description,
                       int bottomPadding) {
  auto* header = new QWidget;
  auto* stack = new QVBoxLayout(header);
  stack->setContentsMargins(0, 0, 0, bottomPadding);
  stack->setSpacing(4);
  stack->addWidget(makeLabel(eyebrow, tracked(monoFont(10, QFont::DemiBold), 1.2),
                             Color::cmyMagenta(), false, header));
  stack->addWidget(makeLabel(title, tracked(systemFont(20, QFont::DemiBold), -0.4),
                             Color::primary(0.85), false, header));
  // The description alone wraps; eyebrow and title stay on one line.
  stack->addWidget(
      makeLabel(description, systemFont(12, QFont::Normal), Color::primary(0.55), true, header));
  return header;
}

QScrollArea* makeScrollPage(QWidget* content, int horizontal, int vertical) {
  // The content must already have a layout, since this is dereferenced unchecked, and the margins
  // it had are replaced.
  content->layout()->setContentsMargins(horizontal, vertical, horizontal, vertical);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // Only a page: its controls take the keyboard focus, it would hold it unseen.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The scroll area takes ownership of the content here. As a resizable page it follows the
  // viewport's width, so with the horizontal bar off, wider content can't be scrolled to.
  scroll->setWidget(content);
  return scroll;
}

QWidget* makeTwoColumnGrid(const std::vector<QWidget*>& items) {
  auto* grid = new QWidget;
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setHorizontalSpacing(12);
  layout->setVerticalSpacing(12);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An explicit minimum overrides the one a card's contents ask for, so a wide control can't
    // push its column beyond half the grid.
    items[i]->setMinimumWidth(10);
    // Items 0 and 1 fill row 0, items 2 and 3 row 1; with five items the last lands in row 2,
    // column 0, and the cell beside it stays empty.
    layout->addWidget(items[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
  }
  return grid;
}

QWidget* makeResetBar(QWidget* button) {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(button);
  row->addStretch(1);
  row->addWidget(makeLabel(QStringLiteral("Changes apply immediately."),
                           systemFont(11, QFont::Normal), Color::primary(0.55), false, bar));
  return bar;
}

}  // namespace glimra

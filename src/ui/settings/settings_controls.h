#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QWidget>
#include <optional>

#include "ui/kit/color.h"
#include "ui/kit/tinted_label.h"

class QPushButton;
class QVBoxLayout;

namespace glimra {

class GlimSlider;
class GlimToggle;

// The small controls every settings tab is built from.

// A section header: a magenta symbol, the title in capitals and a brand rule to the edge.
class SettingsSection : public QWidget {
  Q_OBJECT

 public:
  SettingsSection(const QString& title, const QString& icon, QWidget* parent = nullptr);
};

// A labelled row: the label (and sub-label) right-aligned in a 220 pt column, then the
// content, with a faint divider under it.
class SetRow : public QWidget {
  Q_OBJECT

 public:
  SetRow(const QString& label, const std::optional<QString>& sub, std::optional<Color> accent,
         QWidget* content, QWidget* parent = nullptr);

  QLabel* subLabel() const { return sub_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* sub_ = nullptr;
};

// A card with a label and its control on one line and an optional sub-label of at most two
// lines below. Switches use it too.
class CompactField : public QWidget {
  Q_OBJECT

 public:
  CompactField(const QString& label, const std::optional<QString>& sub, QWidget* content,
               QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
using ToggleCompactField = CompactField;

// A number typed as text with its unit. While the field has focus the typed text is left
// alone; Return, leaving the field or hiding it commits the text (see committedNumber), and
// the field then shows the stored value again.
class NumField : public QWidget {
  Q_OBJECT

 public:
  NumField(const QString& unit, int width, int decimals, std::optional<double> minimum,
           std::optional<double> maximum, QWidget* parent = nullptr);

  double value() const { return value_; }
  // The model's value; shown at once unless the user is typing.
  void setValue(double value);
  QLineEdit* edit() const { return edit_; }
  // Reads the typed text, reports a readable number and shows the value again.
  void commit();

 signals:
  void valueCommitted(double value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void syncText();

  QLineEdit* edit_;
  double value_ = 0;
  int decimals_;
  std::optional<double> minimum_;
  std::optional<double> maximum_;
};

// The platform slider with its value as text beside it, tinted.
GlimSlider* makeSettingsSlider(double value, double lower, double upper, const Color& tint,
                               int width, QWidget* parent = nullptr);
// A push button tinted magenta, for the main action of a view.
QPushButton* makeProminentButton(const QString& text, const QString& symbol = QString(),
                                 QWidget* parent = nullptr);
// The tabs' switch: 44 pt, green, without label.
GlimToggle* makeSettingsToggle(bool isOn, bool animates = true, QWidget* parent = nullptr);

// A label in a theme colour that may wrap.
TintedLabel* makeLabel(const QString& text, const QFont& font, const Color& color,
                       bool wraps = false, QWidget* parent = nullptr);
// The eyebrow, title and description every tab opens with.
QWidget* makeTabHeader(const QString& eyebrow, const QString& title, const QString& description,
                       int bottomPadding);
// A vertically scrolling page holding `content`'s layout with the given side and top padding.
QScrollArea* makeScrollPage(QWidget* content, int horizontal, int vertical);
// A grid of two equal columns, 12 pt apart, filled row by row.
QWidget* makeTwoColumnGrid(const std::vector<QWidget*>& items);
// "Reset ..." on the left, "Changes apply immediately." on the right.
QWidget* makeResetBar(QWidget* button);
// A column of a label over its optional sub-label, right-aligned in a fixed width.
QWidget* makeLabelColumn(int width, QLabel* label, QLabel* sub, int spacing);

// A rounded card filled with the control background under a hairline border.
class SettingsCard : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsCard(qreal radius = 8, double fillOpacity = 0.5, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal radius_;
  double fillOpacity_;
};

// A card of the tabs: control background at 50 %, a hairline border, corner radius 8.
void paintCard(QPainter& painter, const QRectF& rect, const QWidget& widget, qreal radius = 8,
               double fillOpacity = 0.5, double strokeOpacity = 0.06);

}  // namespace glimra

#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include "ui/kit/color.h"

namespace glimra {

// One line of text in a theme colour, resolved for the look it is drawn in. Shrinks down to
// `minimumScale` of its size before it is cut with an ellipsis.
class ThemedLabel : public QWidget {
  Q_OBJECT

 public:
  ThemedLabel(const QString& text, const QFont& font, Color color, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);
  const Color& color() const { return color_; }
  void setMinimumScale(qreal scale);
  void setAlignment(Qt::Alignment alignment);
  void setTopPadding(int padding);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Shows the text, and every text it is given later, in capitals.
  void showInCapitals();

 private:
  QString shown(const QString& text) const { return capitals_ ? text.toUpper() : text; }

  QString text_;
  QFont font_;
  Color color_;
  qreal minimumScale_ = 1;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  int topPadding_ = 0;
  bool capitals_ = false;
};

// A small capital caption over a group of controls, in capitals whatever text it is given.
class EyebrowLabel : public ThemedLabel {
  Q_OBJECT

 public:
  explicit EyebrowLabel(const QString& text, QWidget* parent = nullptr);
};

// The caption of a group inside an inspector section.
class InspectorSubheader : public ThemedLabel {
  Q_OBJECT

 public:
  explicit InspectorSubheader(const QString& text, QWidget* parent = nullptr);
};

}  // namespace glimra

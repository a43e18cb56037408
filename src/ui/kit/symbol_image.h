#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QWidget>

#include "ui/kit/color.h"

namespace glimra {

// The application's own symbol set, looked up by the symbol names the interface uses
// ("trash", "plus.magnifyingglass", ...). Each is a square SVG drawn in one colour.
bool hasSymbol(const QString& name);

// The symbol `size` points square in `color`, at `devicePixelRatio`; a null image for a
// name the set does not have.
QImage symbolImage(const QString& name, qreal size, const QColor& color,
                   qreal devicePixelRatio = 1);

// The symbol as an icon, for Qt's own buttons, tabs and menus: drawn in the palette's text
// colour, faded when disabled.
QIcon symbolIcon(const QString& name);

// A symbol drawn in a theme colour, resolved for the look it is drawn in.
class SymbolView : public QWidget {
  Q_OBJECT

 public:
  SymbolView(const QString& name, qreal size, Color color, QWidget* parent = nullptr);

  const QString& name() const { return name_; }
  const Color& color() const { return color_; }
  // Another symbol or colour, at the same size.
  void setSymbol(const QString& name, const Color& color);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  qreal size_;
  Color color_;
};

}  // namespace glimra

#include "ui/kit/tinted_label.h"

#include <QApplication>
#include <QEvent>

#include "ui/kit/appearance.h"

namespace glimra {

TintedLabel::TintedLabel(const QString& text, const Color& color, QWidget* parent)
    : QLabel(text, parent), color_(color) {
  // Inside a button a label would take the button's text colour instead.
  setForegroundRole(QPalette::WindowText);
  applyColor();
}

void TintedLabel::setColor(const Color& color) {
  color_ = color;
  applyColor();
}

void TintedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
    applyColor();
  }
}

void TintedLabel::applyColor() {
  // The look is read from where the label sits: its own palette carries the text colour set
  // here, which would make every label read as the look it was first tinted for.
  const Appearance appearance =
      parentWidget() ? appearanceOf(*parentWidget()) : appearanceOf(QApplication::palette());
  const QColor wanted = color_.resolved(appearance);
  if (palette().color(QPalette::WindowText) == wanted) return;
  QPalette tinted = palette();
  tinted.setColor(QPalette::WindowText, wanted);
  setPalette(tinted);
}

}  // namespace glimra

#include "ui/kit/appearance.h"

#include <QPalette>
#include <QWidget>
#include <cmath>

namespace glimra {

namespace {

// What a look's enabled controls are drawn with; the rest of the palette follows from it.
struct LookColors {
  QColor window;
  QColor text;
  QColor base;
  QColor button;
  QColor highlight;
  QColor link;
  QColor linkVisited;
};

LookColors lightLook() {
  return {.window = QColor(236, 236, 236),
          .text = QColor(14, 10, 20),
          .base = Qt::white,
          .button = QColor(236, 236, 236),
          .highlight = QColor(0, 106, 220),
          .link = QColor(0, 92, 200),
          .linkVisited = QColor(120, 40, 170)};
}

LookColors darkLook() {
  return {.window = QColor(30, 30, 32),
          .text = Qt::white,
          .base = QColor(20, 20, 27),
          .button = QColor(52, 52, 56),
          .highlight = QColor(10, 132, 255),
          .link = QColor(90, 170, 255),
          .linkVisited = QColor(200, 150, 255)};
}

// `front` laid over `back` at `amount` (0 gives back, 1 gives front).
QColor blend(const QColor& front, const QColor& back, double amount) {
  const auto channel = [amount](int f, int b) {
    return static_cast<int>(std::lround(b + (f - b) * amount));
  };
  return QColor(channel(front.red(), back.red()), channel(front.green(), back.green()),
                channel(front.blue(), back.blue()));
}

// Every role of every group set from the look: a role left unset is derived by Qt from the
// button colour, which in the dark look gives disabled text as bright as enabled text, or as
// dark as its background. Inactive windows keep their colours; disabled controls fade
// towards their background but stay legible.
QPalette completePalette(const LookColors& look) {
  constexpr double kDisabledText = 0.4;
  QPalette palette;
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool enabled = group != QPalette::Disabled;
    const QColor text = enabled ? look.text : blend(look.text, look.window, kDisabledText);
    const QColor base = enabled ? look.base : look.window;
    const QColor highlight =
        enabled ? look.highlight : blend(look.text, look.window, kDisabledText / 2);
    const auto set = [&](QPalette::ColorRole role, const QColor& color) {
      palette.setColor(group, role, color);
    };
    set(QPalette::Window, look.window);
    set(QPalette::WindowText, text);
    set(QPalette::Base, base);
    set(QPalette::AlternateBase, blend(look.text, base, 0.04));
    set(QPalette::Text, text);
    set(QPalette::PlaceholderText, blend(look.text, base, enabled ? 0.5 : kDisabledText / 2));
    set(QPalette::Button, look.button);
    set(QPalette::ButtonText, text);
    set(QPalette::BrightText, look.base);
    set(QPalette::Light, look.button.lighter(150));
    set(QPalette::Midlight, blend(look.button.lighter(150), look.button, 0.5));
    set(QPalette::Mid, blend(look.text, look.window, 0.25));
    set(QPalette::Dark, blend(look.text, look.window, 0.35));
    set(QPalette::Shadow, Qt::black);
    set(QPalette::Highlight, highlight);
    set(QPalette::HighlightedText, enabled ? QColor(Qt::white) : text);
    set(QPalette::Link, enabled ? look.link : text);
    set(QPalette::LinkVisited, enabled ? look.linkVisited : text);
    set(QPalette::ToolTipBase, look.base);
    set(QPalette::ToolTipText, look.text);
  }
  return palette;
}

}  // namespace

Appearance appearanceOf(const QPalette& palette) {
  const int window = palette.color(QPalette::Window).lightness();
  const int text = palette.color(QPalette::WindowText).lightness();
  return window < text ? Appearance::dark : Appearance::light;
}

Appearance appearanceOf(const QWidget& widget) {
  return appearanceOf(widget.palette());
}

QPalette paletteFor(Appearance appearance) {
  return completePalette(appearance == Appearance::light ? lightLook() : darkLook());
}

}  // namespace glimra

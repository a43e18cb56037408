#pragma once

class QPalette;
class QWidget;

namespace glimra {

// The light or dark look a widget is drawn in.
enum class Appearance { light, dark };

// Qt 6.4 offers no colour-scheme query, so the look is read from the palette a widget is
// drawn with: dark when its window background is darker than its text. Widgets ask at
// paint time, and Qt repaints them when their palette changes, so every adaptive colour
// follows a switch of the desktop's theme without further work.
Appearance appearanceOf(const QPalette& palette);
Appearance appearanceOf(const QWidget& widget);

// A complete palette of the given look, for windows that force one (the gallery, tests).
QPalette paletteFor(Appearance appearance);

}  // namespace glimra

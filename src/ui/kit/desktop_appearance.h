#pragma once

#include <QObject>
#include <QPalette>
#include <optional>

#include "platform/desktop_color_scheme.h"

namespace glimra {

// The application palette for the desktop's preference: our dark or light palette when the
// desktop names one, else `platform`, the palette the platform gave us.
QPalette paletteForPreference(std::optional<ColorSchemePreference> preference,
                              const QPalette& platform);

// Keeps the application's palette as the desktop's light/dark preference says, so every theme
// colour (which reads the palette) resolves as the desktop wants. Where the desktop says
// nothing, the platform's own palette stays.
class DesktopAppearance : public QObject {
 public:
  explicit DesktopAppearance(ColorSchemeSource& source, QObject* parent = nullptr);

 private:
  void apply();

  ColorSchemeSource& source_;
  const QPalette platform_;
};

}  // namespace glimra

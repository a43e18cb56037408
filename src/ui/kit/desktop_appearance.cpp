/*
 * Sets the application palette from the desktop's light or dark preference, at construction and on
 * each change signal.
 */
#include "ui/kit/desktop_appearance.h"

#include <QApplication>

#include "ui/kit/appearance.h"

namespace glimra {

QPalette paletteForPreference(std::optional<ColorSchemePreference> preference,
                              const QPalette& platform) {
  if (!preference) return platform;
  switch (*preference) {
    case ColorSchemePreference::preferDark:
      return paletteFor(Appearance::dark);
    case ColorSchemePreference::preferLight:
      return paletteFor(Appearance::light);
    case ColorSchemePreference::noPreference:
      break;
  }
  return platform;
}

// platform_ must be captured before the first apply, which may replace the application palette;
// read afterwards, it could hold our own.
DesktopAppearance::DesktopAppearance(ColorSchemeSource& source, QObject* parent)
    : QObject(parent), source_(source), platform_(QApplication::palette()) {
  connect(&source_, &ColorSchemeSource::preferenceChanged, this, &DesktopAppearance::apply);
  apply();
}

void DesktopAppearance::apply() {
  const QPalette wanted = paletteForPreference(source_.preference(), platform_);
  // Setting a palette makes Qt notify the widgets, so an unchanged one is not set again.
  if (wanted == QApplication::palette()) return;
  QApplication::setPalette(wanted);
}

}  // namespace glimra

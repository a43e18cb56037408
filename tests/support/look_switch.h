#pragma once

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <cstdlib>
#include <string>

#include "ui/kit/appearance.h"

namespace glimra::testing {

// The application's look, as the desktop's switch sets it, for one test: starts in `look`
// and gives back the palette the test found.
class ScopedApplicationLook {
 public:
  explicit ScopedApplicationLook(Appearance look) : kept_(QApplication::palette()) {
    switchTo(look);
  }
  ~ScopedApplicationLook() { QApplication::setPalette(kept_); }
  ScopedApplicationLook(const ScopedApplicationLook&) = delete;
  ScopedApplicationLook& operator=(const ScopedApplicationLook&) = delete;

  // Switches as the desktop does while the application runs, and lets the change arrive.
  static void switchTo(Appearance look) {
    QApplication::setPalette(paletteFor(look));
    QApplication::processEvents();
  }

 private:
  const QPalette kept_;
};

// Where the two pictures differ by more than rounding, as "W x H at (X, Y)" of the smallest
// rectangle holding every such pixel; empty when they look the same.
inline std::string pictureDifference(const QImage& first, const QImage& second) {
  if (first.size() != second.size()) return "pictures of different sizes";
  const QImage a = first.convertToFormat(QImage::Format_ARGB32);
  const QImage b = second.convertToFormat(QImage::Format_ARGB32);
  const auto differ = [](QRgb p, QRgb q) {
    return std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qGreen(p) - qGreen(q)) > 3 ||
           std::abs(qBlue(p) - qBlue(q)) > 3 || std::abs(qAlpha(p) - qAlpha(q)) > 3;
  };
  QRect area;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (differ(a.pixel(x, y), b.pixel(x, y))) area |= QRect(x, y, 1, 1);
    }
  }
  if (area.isEmpty()) return {};
  return std::to_string(area.width()) + " x " + std::to_string(area.height()) + " at (" +
         std::to_string(area.x()) + ", " + std::to_string(area.y()) + ")";
}

}  // namespace glimra::testing

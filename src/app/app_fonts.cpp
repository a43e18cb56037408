/*
 * Registers with Qt the .ttf files directly under :/fonts; one Qt rejects gets id -1 and isn't
 * counted.
 */
#include "app/app_fonts.h"

#include <QDir>
#include <QFontDatabase>

namespace glimra {

int registerAppFonts() {
  int registered = 0;
  const QDir fonts(QStringLiteral(":/fonts"));
  for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
    if (QFontDatabase::addApplicationFont(fonts.filePath(name)) >= 0) ++registered;
  }
  return registered;
}

}  // namespace glimra

#include "ui/kit/menu_text.h"

namespace glimra {

QString literalMenuText(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return escaped;
}

}  // namespace glimra

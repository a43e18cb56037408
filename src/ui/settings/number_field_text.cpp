/*
 * Turns a number field's text into a bounded value and a value back into text, handing the reading
 * and the formatting to the platform's number helpers.
 */
#include "ui/settings/number_field_text.h"

#include <algorithm>

#include "platform/number_text.h"

namespace glimra {

std::optional<double> committedNumber(const QString& text, std::optional<double> minimum,
                                      std::optional<double> maximum) {
  std::optional<double> number = parseNumber(text.toStdString());
  if (!number) return std::nullopt;
  if (minimum) number = std::max(*number, *minimum);
  // Runs last, so `maximum` wins over a larger `minimum`.
  if (maximum) number = std::min(*number, *maximum);
  return number;
}

QString numberFieldText(double value, int decimals) {
  return QString::fromStdString(formatFixed(value, decimals));
}

}  // namespace glimra

#pragma once

#include <QString>
#include <optional>

namespace glimra {

// The editing rules of the settings' number fields, apart from the widget.

// What a submitted text stores: the whole text read as a finite C-locale number (no white
// space, no group separators, no decimal comma, nothing after it), raised to `minimum` and
// then lowered to `maximum` when those are given. Nothing when the text does not read.
std::optional<double> committedNumber(const QString& text, std::optional<double> minimum,
                                      std::optional<double> maximum);

// The field's text of a value: fixed decimals with a full stop, whatever the locale.
QString numberFieldText(double value, int decimals);

}  // namespace glimra

/*
 * Turns numbers into short text and back, and builds a line edit that commits what was typed. The
 * field keeps the last value given to setValue() apart from the text on screen. commit() emits the
 * typed number without storing it, so the owner has to answer with setValue() for it to stay.
 */
#include "ui/inspector/compact_numeric_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <cmath>

#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/tinted_label.h"

namespace glimra {

namespace {
constexpr double fieldLimit = 99999;
}

QString compactNumberText(double value, int precision) {
  const double factor = std::pow(10.0, precision);
  double rounded = std::round(value * factor) / factor;
  if (rounded == 0) rounded = 0;  // no "-0"
  QString text = QLocale::c().toString(rounded, 'f', std::min(precision, 4));
  // Zeros are trimmed just after a decimal point: "2.50" becomes "2.5" and "3.00" becomes "3",
  // while "100" at precision 0 stays whole.
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  return text;
}

std::optional<double> parseCompactNumber(const QString& text) {
  bool ok = false;
  QLocale locale = QLocale::c();
  locale.setNumberOptions(QLocale::RejectGroupSeparator);
  const double value = locale.toDouble(text.trimmed(), &ok);
  // The finite check is needed for NaN, which would pass the range comparison. The limit itself is
  // accepted, so 99999 parses and 100000 does not.
  if (!ok || !std::isfinite(value) || std::abs(value) > fieldLimit) return std::nullopt;
  return value;
}

CompactNumericField::CompactNumericField(const QString& label, const QString& suffix, int precision,
                                         QWidget* parent)
    : QWidget(parent), precision_(precision), edit_(new QLineEdit) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* name = new TintedLabel(label, Color::themeTextSecondary());
  name->setFont(monoFont(10, QFont::DemiBold));
  name->setFixedWidth(12);
  layout->addWidget(name);

  edit_->setFont(monoFont(11, QFont::Normal));
  edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit_->setMinimumWidth(44);
  edit_->setTextMargins(3, 0, 3, 0);
  edit_->setText(compactNumberText(value_, precision_));
  connect(edit_, &QLineEdit::editingFinished, this, &CompactNumericField::commit);
  layout->addWidget(edit_, 1);

  if (!suffix.isEmpty()) {
    auto* unit = new TintedLabel(suffix, Color::themeTextMuted());
    unit->setFont(monoFont(9, QFont::Medium));
    unit->setFixedWidth(16);
    layout->addWidget(unit);
  }
}

void CompactNumericField::setValue(double value) {
  // Stored even when the text is left alone, so a rejected entry falls back to the newest value.
  value_ = value;
  if (edit_->hasFocus() && edit_->isModified()) return;
  const QString text = compactNumberText(value, precision_);
  if (edit_->text() != text) edit_->setText(text);
}

void CompactNumericField::commit() {
  if (!edit_->isModified()) return;
  // Cleared before the signal, so that a setValue() call from a receiver is not mistaken for an
  // interruption of typing. It also stops a later focus loss from committing the same text again.
  edit_->setModified(false);
  const std::optional<double> typed = parseCompactNumber(edit_->text());
  if (!typed) {
    edit_->setText(compactNumberText(value_, precision_));
    return;
  }
  emit committed(*typed);
  // Until the state answers, the field shows what it holds; a refused value comes back.
  edit_->setText(compactNumberText(value_, precision_));
}

}  // namespace glimra

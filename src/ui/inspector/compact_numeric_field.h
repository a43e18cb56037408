#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;

namespace glimra {

// The text of a number as the compact fields show it: rounded to `precision` places (halves
// away from zero), then written in the C locale without grouping and with at most four
// fraction digits, trailing zeros dropped.
QString compactNumberText(double value, int precision);
// A typed number in the C locale (surrounding spaces allowed) within -99999...99999; nothing
// for any other text.
std::optional<double> parseCompactNumber(const QString& text);

// A small labelled number field with a unit after it. The typed value is committed on Return
// or when the field loses focus; text that is not a number puts the shown value back.
class CompactNumericField : public QWidget {
  Q_OBJECT

 public:
  CompactNumericField(const QString& label, const QString& suffix, int precision,
                      QWidget* parent = nullptr);

  // Shows the value unless the user is typing in the field.
  void setValue(double value);
  double value() const { return value_; }
  QLineEdit* lineEdit() const { return edit_; }

 signals:
  void committed(double value);

 private:
  void commit();

  int precision_;
  double value_ = 0;
  QLineEdit* edit_;
};

}  // namespace glimra

#pragma once

#include <QString>
#include <QWidget>

#include "ui/kit/color.h"
#include "ui/kit/slider_math.h"

class QLineEdit;

namespace glimra {

class NativeSlider;
class ThemedLabel;

// The platform slider followed by a small value box; a click on the box opens a field in
// which the user types an exact value. Return, losing focus or starting a drag reads it.
// `editingChanged` brackets every edit: a drag, a run of keys on the slider, and a typed value
// that changes the value (told as a start, the value, and an end at once).
class InspectorSlider : public QWidget {
  Q_OBJECT

 public:
  InspectorSlider(double value, ValueRange range, const QString& unit, const QString& format,
                  const Color& tint, QWidget* parent = nullptr);
  ~InspectorSlider() override;

  double value() const { return value_; }
  // A value from the model; it leaves text being typed alone.
  void setValue(double value);

  bool isEditing() const { return isEditing_; }
  QString editText() const;
  QString formatted() const;
  void beginEdit();
  void commitEdit();

  NativeSlider* slider() const { return slider_; }
  ThemedLabel* valueBox() const { return valueBox_; }
  QLineEdit* field() const { return field_; }
  ThemedLabel* unitLabel() const { return unit_; }

 signals:
  void valueEdited(double value);
  void editingChanged(bool editing);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  double value_;
  ValueRange range_;
  QString format_;
  bool isEditing_ = false;
  NativeSlider* slider_;
  ThemedLabel* valueBox_;
  QLineEdit* field_;
  ThemedLabel* unit_ = nullptr;
};

}  // namespace glimra

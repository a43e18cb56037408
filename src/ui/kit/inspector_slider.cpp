#include "ui/kit/inspector_slider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>

#include "ui/kit/fitted_text.h"
#include "ui/kit/native_slider.h"
#include "ui/kit/themed_label.h"

namespace glimra {

InspectorSlider::InspectorSlider(double value, ValueRange range, const QString& unit,
                                 const QString& format, const Color& tint, QWidget* parent)
    : QWidget(parent),
      value_(value),
      range_(range),
      format_(format),
      slider_(new NativeSlider(range, tint, this)),
      valueBox_(
          new ThemedLabel(QString(), monoFont(10, QFont::Medium), Color::themeTextMuted(), this)),
      field_(new QLineEdit(this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  slider_->setDoubleValue(value);
  slider_->setKeyStep(SliderKeyStep::by(formattedStep(format, range)));
  valueBox_->setFixedWidth(30);
  valueBox_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  valueBox_->installEventFilter(this);
  valueBox_->setText(formatted());

  field_->setFont(monoFont(10, QFont::Medium));
  field_->setAlignment(Qt::AlignRight);
  field_->setFixedWidth(34);
  field_->setText(formatted());
  field_->hide();

  auto* box = new QHBoxLayout;
  box->setSpacing(3);
  box->addWidget(valueBox_);
  box->addWidget(field_);
  if (!unit.isEmpty()) {
    unit_ = new ThemedLabel(unit, monoFont(9, QFont::Normal), Color::primary(0.3), this);
    unit_->setFixedWidth(18);
    box->addWidget(unit_);
  }
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(slider_, 1);
  layout->addLayout(box);

  connect(slider_, &NativeSlider::valueEdited, this, [this](double edited) {
    value_ = edited;
    valueBox_->setText(formatted());
    if (!field_->hasFocus()) field_->setText(formatted());
    emit valueEdited(edited);
  });
  connect(slider_, &NativeSlider::editingChanged, this, [this](bool editing) {
    if (editing && isEditing_) commitEdit();
    emit editingChanged(editing);
  });
  // Return and losing focus both end an edit; only an open field is read.
  connect(field_, &QLineEdit::editingFinished, this, [this] {
    if (isEditing_) commitEdit();
  });
}

InspectorSlider::~InspectorSlider() {
  // The track and the field outlive this part of the widget: a key run or a drag they end as
  // they are hidden on the way out reaches nobody.
  disconnect(slider_, nullptr, this, nullptr);
  disconnect(field_, nullptr, this, nullptr);
}

QString InspectorSlider::formatted() const {
  return formatSliderValue(format_, value_);
}

QString InspectorSlider::editText() const {
  return field_->text();
}

void InspectorSlider::setValue(double value) {
  value_ = value;
  slider_->setDoubleValue(value);
  valueBox_->setText(formatted());
  // Text being typed is not overwritten by changes from elsewhere.
  if (!field_->hasFocus()) field_->setText(formatted());
}

void InspectorSlider::beginEdit() {
  field_->setText(formatted());
  isEditing_ = true;
  valueBox_->hide();
  field_->show();
  field_->setFocus(Qt::MouseFocusReason);
}

void InspectorSlider::commitEdit() {
  const std::optional<double> typed = readTypedNumber(field_->text());
  // The box closes before anyone hears of the value: what the edit brings up (a warning that
  // takes the focus) finds no open field to read again. The focus stays in this row; a field
  // hidden with the focus would hand it on to the next control, and the pane would scroll to
  // that one under the pointer.
  isEditing_ = false;
  if (field_->hasFocus()) slider_->setFocus(Qt::OtherFocusReason);
  field_->hide();
  valueBox_->show();
  if (typed && range_.clamp(*typed) != value_) {
    // A typed value is an edit of its own, told as a drag is: the caller makes the same undo
    // step of it, or asks the same question before it keeps it.
    emit editingChanged(true);
    value_ = range_.clamp(*typed);
    slider_->setDoubleValue(value_);
    emit valueEdited(value_);
    emit editingChanged(false);
  }
  field_->setText(formatted());
  valueBox_->setText(formatted());
}

bool InspectorSlider::eventFilter(QObject* watched, QEvent* event) {
  if (watched == valueBox_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    beginEdit();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace glimra

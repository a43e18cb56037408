#pragma once

#include <QDialog>

#include "model/custom_media_type.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace glimra {

class GlimSlider;
class GlimToggle;

// The sheet in which the user names a new custom media type: name, size, cut ability and
// the two default pressures. Every field starts afresh each time it is shown.
class AddCustomMediaTypeSheet : public QDialog {
  Q_OBJECT

 public:
  explicit AddCustomMediaTypeSheet(QWidget* parent = nullptr);

  // The media type the fields describe: 4 in wide, the name trimmed, a fresh ID.
  CustomMediaType mediaType() const;
  bool canSave() const;
  // The warning that cutting on 4 x 6 in media does not work yet.
  bool showsCutWarning() const;

  QLineEdit* nameField() const { return name_; }
  QComboBox* sizePicker() const { return size_; }
  GlimToggle* supportsCutToggle() const { return supportsCut_; }
  QPushButton* saveButton() const { return save_; }

 signals:
  void saved(const CustomMediaType& media);

 private:
  void update();

  QLineEdit* name_;
  QComboBox* size_;
  GlimToggle* supportsCut_;
  QWidget* warning_;
  GlimSlider* kiss_;
  GlimSlider* perf_;
  QPushButton* save_;
};

}  // namespace glimra

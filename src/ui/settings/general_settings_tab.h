#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace glimra {

class AddCustomMediaTypeSheet;
class GlimToggle;
class NumField;
class RefreshOnce;
class UserDefaults;

// The General tab: interface switches, the defaults of new documents, the user's custom
// media and the packer's defaults. Every control writes its user default as it changes.
class GeneralSettingsTab : public QWidget {
  Q_OBJECT

 public:
  explicit GeneralSettingsTab(UserDefaults& defaults, QWidget* parent = nullptr);

  GlimToggle* toolbarLabelsToggle() const { return toolbarLabels_; }
  GlimToggle* rulersToggle() const { return rulers_; }
  QComboBox* mediaPicker() const { return media_; }
  NumField* stickerGapField() const { return gap_; }
  NumField* leftMarginField() const { return margin_; }
  NumField* maxSizeField() const { return maxSize_; }
  QPushButton* addMediaButton() const { return addMedia_; }
  QPushButton* resetButton() const { return reset_; }
  // The custom media rows as shown: each row's name, size and tag texts.
  QStringList customMediaRowTexts() const;
  // The open add sheet, if any.
  AddCustomMediaTypeSheet* addSheet() const;

  void refresh();

 private:
  void rebuildCustomMedia();
  void openAddSheet();

  UserDefaults& defaults_;
  RefreshOnce* refresh_;
  GlimToggle* toolbarLabels_;
  GlimToggle* rulers_;
  GlimToggle* autoClear_;
  QComboBox* media_;
  GlimToggle* autoSave_;
  NumField* gap_;
  NumField* margin_;
  NumField* maxSize_;
  GlimToggle* rotation_;
  GlimToggle* crop_;
  QWidget* customMedia_;
  QVBoxLayout* customMediaRows_;
  std::string shownCustomMedia_;
  QPushButton* addMedia_;
  QPushButton* reset_;
};

}  // namespace glimra

#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "library/background_library_item.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace glimra {

class TintedLabel;

// One entry of the background library: its image, name and file name, "Set Default" and a
// menu with "Show in File Manager" and "Remove". A file that has gone is shown, not reported:
// a warning in place of the image, a red border and file name, and no "Set Default".
class BackgroundLibraryCard : public QWidget {
  Q_OBJECT

 public:
  BackgroundLibraryCard(BackgroundLibraryItem item, bool isSelected, QWidget* parent = nullptr);

  const BackgroundLibraryItem& item() const { return item_; }
  bool isSelected() const { return isSelected_; }
  bool fileExists() const { return fileExists_; }
  QPushButton* defaultButton() const { return default_; }
  QToolButton* menuButton() const { return menu_; }
  // Asks the file system again whether the image is there.
  void updateFileState();

  std::function<void()> onSelect;
  std::function<void()> onReveal;
  std::function<void()> onRemove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void loadPreview();
  QRectF thumbnailRect() const;

  BackgroundLibraryItem item_;
  bool isSelected_;
  bool fileExists_ = false;
  std::optional<QImage> preview_;
  QWidget* thumbnail_;
  TintedLabel* fileName_;
  QPushButton* default_;
  QToolButton* menu_;
};

}  // namespace glimra

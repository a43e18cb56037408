#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QGridLayout;
class QPushButton;

namespace glimra {

class AppState;
class BackgroundLibraryCard;
class RefreshOnce;

// The Backgrounds tab: the user's sheet backgrounds as cards, adding image files by the file
// chooser or by dropping them anywhere on the tab, choosing or clearing the default, and
// removing entries. It works only on the two user defaults of the background library.
class BackgroundsSettingsTab : public QWidget {
  Q_OBJECT

 public:
  explicit BackgroundsSettingsTab(AppState& state, QWidget* parent = nullptr);

  QPushButton* addButton() const { return add_; }
  QPushButton* clearDefaultButton() const { return clearDefault_; }
  QPushButton* dropZone() const { return dropZone_; }
  bool isDropTargeted() const { return isDropTargeted_; }
  std::vector<BackgroundLibraryCard*> cards() const { return cards_; }

  // The file chooser for PNG, JPEG and HEIC files, several at once.
  void pickFiles();
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void setDropTargeted(bool targeted);
  void layOutGrid();

  AppState& state_;
  RefreshOnce* refresh_;
  QPushButton* add_;
  QPushButton* clearDefault_;
  QPushButton* dropZone_;
  QWidget* grid_;
  QGridLayout* gridLayout_;
  std::vector<BackgroundLibraryCard*> cards_;
  std::string shownList_;
  std::string shownDefault_;
  bool built_ = false;
  bool isDropTargeted_ = false;
};

}  // namespace glimra

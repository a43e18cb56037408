#pragma once

#include <QDateTime>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "model/sticker.h"
#include "ui/inspector/library_sticker_facts.h"
#include "ui/kit/window_context.h"

class QLabel;
class QVBoxLayout;

namespace glimra {

class AppState;
class GlimButton;
class InspectorLayoutStore;
class InspectorSection;
class LibraryManager;
class ReorderingSectionStack;
class UndoManager;

// The inspector's panel for a sticker chosen in the library: its name and image, facts about
// its file, a summary of its cut layers, and adding, renaming and removing it. The image comes
// through the shared image cache and is read again only when its file changes.
class LibraryStickerPanel : public QWidget {
  Q_OBJECT

 public:
  // Asks for a new name; nothing when the user cancels or keeps the name.
  using RenamePrompt = std::function<std::optional<QString>(const QString& currentName)>;

  LibraryStickerPanel(const WindowContext& edit, InspectorLayoutStore& store,
                      QWidget* parent = nullptr);

  void setRenamePrompt(RenamePrompt prompt) { renamePrompt_ = std::move(prompt); }
  // Shows the sticker as the library holds it now.
  void setSticker(const Sticker& sticker);
  void refresh();

  void addToSheet();
  void rename();
  // Asks first when the sheet shows the sticker, since its placements go too and nothing of
  // it can be undone.
  void remove();

  const Sticker& sticker() const { return sticker_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* imageView() const { return image_; }
  InspectorSection* fileSection() const { return fileSection_; }
  InspectorSection* cutPathSection() const { return cutPathSection_; }
  QWidget* fileRows() const { return fileRows_; }
  QWidget* cutSummary() const { return cutSummary_; }
  GlimButton* addButton() const { return add_; }
  GlimButton* renameButton() const { return rename_; }
  GlimButton* removeButton() const { return remove_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadImage();
  void showFacts();

  AppState& state_;
  LibraryManager& library_;
  UndoManager& undoManager_;
  RenamePrompt renamePrompt_;
  Sticker sticker_;
  QLabel* title_;
  QLabel* image_;
  ReorderingSectionStack* stack_;
  InspectorSection* fileSection_;
  InspectorSection* cutPathSection_;
  QWidget* fileRows_;
  QWidget* cutSummary_;
  GlimButton* add_;
  GlimButton* rename_;
  GlimButton* remove_;
  // What the image shows: the file and its modification time when it was read.
  QString imagePath_;
  QDateTime imageStamp_;
  QImage loaded_;
  std::vector<StickerInfoRow> shownRows_;
  std::optional<CutPathSummary> shownSummary_;
};

}  // namespace glimra

#pragma once

#include <QWidget>

#include "ui/inspector/background_choice.h"

class QAbstractButton;
class QGridLayout;
class QHBoxLayout;
class QLabel;

namespace glimra {

class AppState;
class GlimButton;
class GlimMenuButton;
class ThemedLabel;

// The "Background" section's content: what the sheet shows behind its stickers, with the
// actions that fit that state. Rebuilt only when the state's kind or the library changes.
class BackgroundControls : public QWidget {
  Q_OBJECT

 public:
  explicit BackgroundControls(AppState& state, QWidget* parent = nullptr);

  void refresh();

  // The buttons now shown, for tests and for the screen reader's order.
  std::vector<QAbstractButton*> actionButtons() const;
  QAbstractButton* actionButton(const QString& text) const;
  const BackgroundStatus& status() const { return status_; }
  QString statusText() const;

 private:
  struct Shown {
    BackgroundStatus status;
    std::vector<BackgroundLibraryItem> library;
    std::string colorHex;
    bool operator==(const Shown&) const = default;
  };

  void rebuild();
  QWidget* imageRow(const QString& title, const QString& path);
  QWidget* colorRow();
  QWidget* colorPicker();
  QWidget* libraryMenu();
  GlimButton* button(const QString& text, bool destructive);

  AppState& state_;
  BackgroundStatus status_;
  std::optional<Shown> shown_;
  QWidget* body_ = nullptr;
  QString statusText_;
};

}  // namespace glimra

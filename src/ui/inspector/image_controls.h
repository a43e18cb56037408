#pragma once

#include <QWidget>
#include <optional>

#include "platform/uuid.h"
#include "ui/kit/window_context.h"

class QLabel;

namespace glimra {

class AppState;
class GlimButton;
class GlimSlider;
class LibraryManager;
class UndoManager;

// "Scale" of a placement's image as its slider shows it: "100%" for 1.
QString imageScaleText(double scale);

// The Image section: the artwork's scale inside the placement (one undo step per drag), the
// reset of scale and position, replacing the sticker's image, and a hint.
class ImageControls : public QWidget {
  Q_OBJECT

 public:
  ImageControls(const WindowContext& edit, const Uuid& placementID, QWidget* parent = nullptr);

  // Another placement; refresh() shows it. A scale drag in progress is closed as a step of
  // the placement it began on and goes on with the new one.
  void setPlacementID(const Uuid& placementID);
  void refresh();

  GlimSlider* scaleSlider() const { return slider_; }
  GlimButton* resetButton() const { return reset_; }
  GlimButton* replaceButton() const { return replace_; }
  QLabel* hint() const { return hint_; }

  // The slider's drag: its start, each live value, its end.
  void beginScaleDrag();
  void dragScale(double scale);
  void endScaleDrag();

 private:
  double currentScale() const;

  AppState& state_;
  LibraryManager& library_;
  UndoManager& undoManager_;
  Uuid placementID_;
  std::optional<double> rasterScaleEditStart_;
  GlimSlider* slider_;
  GlimButton* reset_;
  GlimButton* replace_;
  QLabel* hint_;
};

}  // namespace glimra

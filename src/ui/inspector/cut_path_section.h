#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "model/placement.h"
#include "model/sticker.h"
#include "platform/uuid.h"
#include "state/active_cut_layer_info.h"
#include "ui/inspector/cut_path_rules.h"
#include "ui/kit/window_context.h"

class QLabel;

namespace glimra {

class GlimButton;
class GlimMenuButton;
class GlimPicker;
class GlimToggle;
struct InspectorContext;
class InspectorSlider;
class PeelTabSection;

// The "Cut Path" section of a placement: the active layer's source kind, the outline
// switches, margin and corner radius, adding layers, path editing with its tools, kiss or
// perforation cut, and the peel tab of a perforated layer. It shows the context's placement
// and nothing while the context is not one placement of a library sticker; its actions look
// that placement up in the state as it is when they run.
//
// A margin drag lifts the sticker's peel tabs through the state, which keeps them; the drag
// ends (one undo step, tabs back) on release, on a change of subject and when the section
// goes away mid-drag.
class CutPathSection : public QWidget {
  Q_OBJECT

 public:
  explicit CutPathSection(const WindowContext& edit, QWidget* parent = nullptr);
  ~CutPathSection() override;

  void setContext(const InspectorContext& context);

  std::optional<Uuid> placementID() const { return placementID_; }
  bool unionInProgress() const { return unionInProgress_; }
  bool isMarginDragging() const { return marginDragStart_.has_value(); }

  GlimPicker* pathTypePicker() const { return pathType_; }
  QWidget* outlineRow() const { return outlineRow_; }
  GlimToggle* singleOutlineToggle() const { return singleOutline_; }
  GlimToggle* cropToggle() const { return crop_; }
  QWidget* marginRow() const { return marginRow_; }
  InspectorSlider* marginSlider() const { return margin_; }
  InspectorSlider* radiusSlider() const { return radius_; }
  GlimMenuButton* addPathButton() const { return addPath_; }
  // "Edit Path", or "Done Editing" while the sticker's path is being edited.
  GlimButton* editPathButton() const;
  QWidget* pathToolsRow() const { return toolsRow_; }
  GlimButton* bakeButton() const { return bake_; }
  GlimButton* unionButton() const { return union_; }
  GlimButton* smoothButton() const { return smooth_; }
  QWidget* pathEditingHint() const { return hint_; }
  QWidget* cutGroup() const { return cutGroup_; }
  GlimPicker* cutPicker() const { return cutPicker_; }
  GlimToggle* peelTabToggle() const { return peelTabToggle_; }
  QLabel* peelTabNote() const { return peelTabNote_; }
  PeelTabSection* peelTabSection() const { return peelTab_; }

 private:
  struct Subject {
    Placement placement;
    Sticker sticker;
  };
  std::optional<Subject> subject() const;
  void selectPathType(StickerCutLayer::Kind kind);
  void beginMarginDrag();
  void endMarginDrag();
  void beginRadiusDrag();
  void endRadiusDrag();
  void startUnion();
  void showUnionButton();
  // The "Peel Tab" switch of the active layer.
  void setPeelTabOn(bool on);

  AppState& state_;
  LibraryManager& library_;
  UndoManager& undoManager_;
  std::optional<Uuid> placementID_;
  std::optional<Uuid> stickerID_;
  std::optional<ActiveCutLayerInfo> layer_;

  // View state of the drags and the union.
  ActiveMarginCheck activeMargin_;
  std::optional<double> marginDragStart_;
  std::optional<Uuid> marginDragSticker_;
  std::optional<double> cornerRadiusDragStart_;
  bool unionInProgress_ = false;

  QWidget* content_;
  GlimPicker* pathType_;
  QWidget* outlineRow_;
  GlimToggle* singleOutline_;
  GlimToggle* crop_;
  QWidget* marginRow_;
  QWidget* radiusRow_;
  InspectorSlider* margin_;
  InspectorSlider* radius_;
  GlimMenuButton* addPath_;
  GlimButton* editPath_;
  GlimButton* doneEditing_;
  QWidget* toolsRow_;
  GlimButton* bake_;
  GlimButton* union_;
  GlimButton* smooth_;
  QWidget* hint_;
  QWidget* cutGroup_;
  GlimPicker* cutPicker_;
  GlimToggle* peelTabToggle_;
  QLabel* peelTabNote_;
  PeelTabSection* peelTab_;
};

}  // namespace glimra

#pragma once

#include <QWidget>
#include <vector>

#include "platform/uuid.h"
#include "ui/inspector/inspector_section_id.h"

namespace glimra {

class AppState;
class AlignButtons;
class GlimButton;
class CutPathSection;
class ImageControls;
class LayersSection;
class InspectorLayoutStore;
class InspectorSection;
class LibraryManager;
class PlacementItemsView;
class ReorderingSectionStack;
class TransformControls;
class UndoManager;

// Which of a placement's sections show: the layers and cut path only when the sticker is
// found, the media cuts and the layout is unlocked; the image only when the sticker is found.
struct PlacementSectionRules {
  bool stickerFound = false;
  bool mediaCuts = false;
  bool layoutLocked = false;

  bool shows(InspectorSectionID id) const;
  // "Stickers" when the media cuts, else "Images".
  QString itemsTitle() const;
};

// The inspector's panel for one placement: the sheet's placement list, the placement's
// layers and cut path, alignment to the sheet, its transform and its image, as reorderable
// sections. Built once and handed each placement selected after; refresh() updates it in place. The
// layers and cut path sections are given their content from outside (contentLayout of their
// sections).
class SinglePlacementPanel : public QWidget {
  Q_OBJECT

 public:
  SinglePlacementPanel(AppState& state, LibraryManager& library, InspectorLayoutStore& store,
                       const Uuid& placementID, QWidget* parent = nullptr);

  const Uuid& placementID() const { return placementID_; }
  // Another placement for the same widgets, so that nothing under the pointer is rebuilt;
  // refresh() shows it.
  void setPlacementID(const Uuid& placementID);
  void setUndoManager(UndoManager* undoManager);
  void refresh();

  ReorderingSectionStack* stack() const { return stack_; }
  InspectorSection* section(InspectorSectionID id) const;
  PlacementItemsView* itemsView() const { return items_; }
  GlimButton* savePackageButton() const { return savePackage_; }
  AlignButtons* alignButtons() const { return align_; }
  TransformControls* transformControls() const { return transform_; }
  ImageControls* imageControls() const { return image_; }
  LayersSection* layersSection() const { return layers_; }
  CutPathSection* cutPathSection() const { return cutPath_; }

 private:
  AppState& state_;
  LibraryManager& library_;
  Uuid placementID_;
  UndoManager* undoManager_ = nullptr;
  ReorderingSectionStack* stack_;
  std::vector<InspectorSection*> sections_;
  PlacementItemsView* items_;
  GlimButton* savePackage_;
  AlignButtons* align_;
  TransformControls* transform_;
  ImageControls* image_;
  LayersSection* layers_;
  CutPathSection* cutPath_;
};

}  // namespace glimra

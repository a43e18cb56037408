#pragma once

#include <QWidget>
#include <vector>

#include "platform/uuid.h"
#include "ui/inspector/inspector_section_id.h"
#include "ui/kit/window_context.h"

namespace glimra {

class AlignButtons;
class GlimButton;
class CutPathSection;
class ImageControls;
class LayersSection;
class InspectorLayoutStore;
class InspectorSection;
struct InspectorContext;
class PlacementItemsView;
class ReorderingSectionStack;
class TransformControls;

// The inspector's panel for one placement: the sheet's placement list, the placement's
// layers and cut path, alignment to the sheet, its transform and its image, as reorderable
// sections. Built once and handed the context of each placement selected after, so that
// nothing under the pointer is rebuilt; setContext() updates it in place and hands the
// context on to the layers and cut path sections.
class SinglePlacementPanel : public QWidget {
  Q_OBJECT

 public:
  SinglePlacementPanel(const WindowContext& edit, InspectorLayoutStore& store,
                       QWidget* parent = nullptr);

  const Uuid& placementID() const { return placementID_; }
  // Shows the context's placement; a context without one shows nothing (until the pane
  // replaces the panel) and ends the drags of the sections.
  void setContext(const InspectorContext& context);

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
  WindowContext edit_;
  Uuid placementID_;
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

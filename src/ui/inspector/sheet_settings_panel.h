#pragma once

#include <QWidget>
#include <vector>

#include "ui/inspector/inspector_section_id.h"
#include "ui/inspector/media_selection.h"
#include "ui/kit/window_context.h"

class QComboBox;
class QLabel;

namespace glimra {

class AutoPackControls;
class BackgroundControls;
class CutPressureControls;
class GlimButton;
class InspectorLayoutStore;
class InspectorSection;
class PlacementItemsView;
class ReorderingSectionStack;

// The inspector's panel while nothing is selected: the sheet's media, its items, its
// background, the knife pressures and the packing settings, as reorderable sections.
// Built once; refresh() brings every control up to the state in place.
class SheetSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  SheetSettingsPanel(const WindowContext& edit, InspectorLayoutStore& store,
                     QWidget* parent = nullptr);

  void refresh();

  ReorderingSectionStack* stack() const { return stack_; }
  InspectorSection* section(InspectorSectionID id) const;
  QComboBox* mediaPicker() const { return mediaPicker_; }
  PlacementItemsView* itemsView() const { return items_; }
  QLabel* emptyItemsLabel() const;
  GlimButton* autoArrangeButton() const;
  BackgroundControls* backgroundControls() const { return background_; }
  CutPressureControls* cutPressureControls() const { return cutPressure_; }
  AutoPackControls* autoPackControls() const { return autoPack_; }

 private:
  void refreshMedia();

  AppState& state_;
  ReorderingSectionStack* stack_;
  std::vector<InspectorSection*> sections_;
  QComboBox* mediaPicker_;
  std::vector<MediaPickerEntry> mediaEntries_;
  PlacementItemsView* items_;
  BackgroundControls* background_;
  CutPressureControls* cutPressure_;
  AutoPackControls* autoPack_;
};

}  // namespace glimra

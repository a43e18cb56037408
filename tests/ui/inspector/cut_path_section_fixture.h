#pragma once

#include <QApplication>
#include <algorithm>
#include <memory>

#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "state/cut_layer_fixture.h"
#include "ui/inspector/cut_path_section.h"
#include "ui/inspector/inspector_context.h"
#include "ui/inspector/inspector_refresh.h"
#include "ui/inspector/inspector_view.h"
#include "ui/kit/refresh_once.h"

namespace glimra::testing {

// Hands `section` the inspector's context now and on the turn after each change, as the
// inspector does for the sections of its panel.
template <class Section>
void followState(AppState& state, Section& section) {
  const auto show = [&state, &section] { section.setContext(InspectorContext::derive(state)); };
  show();
  refreshOnInspectedChanges(state, *new RefreshOnce(show, &section));
}

// A placed sticker selected alone, and the section following it.
struct SectionFixture : CutLayerFixture {
  LibraryManager library;
  // The views' cuts, answered at once: a test sees them drawn without waiting.
  DeferredCutResolver cuts{nullptr};

  WindowContext edit() { return {*state, library, undo, cuts}; }
  void select() {
    state->setSelection({placementID});
    QApplication::processEvents();
  }
  // The whole pane, shown in the active window.
  std::unique_ptr<InspectorView> showInspector(int height = 1400) {
    auto view = std::make_unique<InspectorView>(edit());
    view->resize(320, height);
    view->show();
    QApplication::setActiveWindow(view.get());
    QApplication::processEvents();
    return view;
  }
  std::unique_ptr<CutPathSection> showSection() {
    auto section = std::make_unique<CutPathSection>(edit());
    followState(*state, *section);
    section->resize(300, 700);
    section->show();
    QApplication::processEvents();
    return section;
  }
  void addTabbedPlacements(const Uuid& layerID, std::vector<Uuid>& tabbed) {
    state->updatePlacements([&](std::vector<Placement>& list) {
      list[0].peelTab = PeelTab{true, 5, 3};
      list[0].peelTabLayerID = layerID;
      tabbed.push_back(list[0].id);
      Placement second = list[0];
      second.id = Uuid::random();
      second.peelTab = PeelTab{true, 7, -4};
      tabbed.push_back(second.id);
      Placement untabbed = list[0];
      untabbed.id = Uuid::random();
      untabbed.peelTab.reset();
      untabbed.peelTabLayerID.reset();
      list.insert(list.end(), {second, untabbed});
    });
  }
  // A sticker of one perforated layer, placed three times, two of them with peel tabs on the
  // layer, the first selected; the placements' tabs.
  std::vector<std::optional<PeelTab>> setUpSelectedTabbedSticker() {
    StickerCutLayer carrier =
        makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8), StickerCutLayer::Kind::svg);
    carrier.perfCut = true;
    setUpSticker({carrier});
    std::vector<Uuid> tabbed;
    addTabbedPlacements(carrier.id, tabbed);
    select();
    return tabs();
  }
  std::vector<std::optional<PeelTab>> tabs() const {
    std::vector<std::optional<PeelTab>> result;
    for (const Placement& placement : state->placements()) result.push_back(placement.peelTab);
    return result;
  }
  static bool anyEnabled(const std::vector<std::optional<PeelTab>>& tabs) {
    return std::any_of(tabs.begin(), tabs.end(),
                       [](const auto& tab) { return tab && tab->enabled; });
  }
};

}  // namespace glimra::testing

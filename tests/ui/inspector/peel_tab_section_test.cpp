/*
 * Tests the peel tab of a sticker placement, first as plain rules and then through the cut path
 * section of the inspector. The placement stores the tab together with the id of the cut layer
 * that carries it, and the switch, note and sliders are shown from that pair and the active layer.
 * Edits travel the other way: a widget signal changes the placement and registers an undo step,
 * and the widgets catch up once events are processed. A tab and its layer id therefore have to be
 * set, removed and restored together.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "cut_path_section_fixture.h"
#include "library/library_manager.h"
#include "ui/inspector/cut_path_rules.h"
#include "ui/inspector/cut_path_section.h"
#include "ui/inspector/peel_tab_section.h"
#include "ui/kit/glim_picker.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/inspector_slider.h"
#include "ui/kit/native_slider.h"

namespace glimra::testing {
namespace {

using Kind = StickerCutLayer::Kind;

TEST(PeelTabRules, SwitchingOnKeepsTheTabsSizeOrFitsOneToThePlacement) {
  StickerCutLayer carrier = makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8));
  carrier.perfCut = true;
  StickerCutLayer other = makeLayer("Cut 2", squareAt(0.3, 0.3, 0.2));
  other.perfCut = true;
  Sticker sticker;
  sticker.cutLayers = {carrier, other};

  struct Case {
    double side;  // sheet points
    double radius;
  };
  // The fitted radius is 0.18 of the side in millimetres, held between 2 and 6: 96 points are 25.4
  // mm and give 4.572, while 384 points would give 18.288 and stop at 6, and 8 points would give
  // 0.381 and stop at 2.
  for (const Case& c : std::vector<Case>{{96, 4.572}, {48, 2.286}, {384, 6}, {8, 2}}) {
    Placement placement;
    placement.size = {c.side, c.side};
    const auto tab = peelTabSwitchedOn(sticker, placement, carrier.id);
    ASSERT_TRUE(tab) << c.side;
    EXPECT_NEAR(tab->radiusMM, c.radius, 1e-9) << c.side;
    EXPECT_EQ(tab->lateralOffsetMM, 0);
    EXPECT_TRUE(tab->enabled);
  }

  Placement placement;
  placement.size = {96, 96};
  // A disabled tab keeps its size and offset, and switching on reuses them instead of fitting a
  // new radius. The layer id still names the carrier, which does not stop the other layer from
  // taking the tab.
  placement.peelTab = PeelTab{false, 8, -30};
  placement.peelTabLayerID = carrier.id;
  EXPECT_EQ(peelTabSwitchedOn(sticker, placement, other.id), (PeelTab{true, 8, -30}))
      << "a disabled tab comes back, on whichever layer";
  // Once the tab is enabled, the layer it names holds it, and a request from the other layer
  // yields no tab.
  placement.peelTab->enabled = true;
  EXPECT_FALSE(peelTabSwitchedOn(sticker, placement, other.id)) << "one tab per sticker";
  EXPECT_TRUE(isPeelTabOn(sticker, placement, carrier.id));
  EXPECT_FALSE(isPeelTabOn(sticker, placement, other.id));
  // Enabling also clamps: the radius to 2 through 10 and the offset to 250 either way. The upper
  // radius limit is wider than the 6 that a freshly fitted tab stops at.
  EXPECT_EQ(enabledPeelTab(12, 300), (PeelTab{true, 10, 250}));
  EXPECT_EQ(enabledPeelTab(1, -300), (PeelTab{true, 2, -250}));
}

struct PeelTabFixture : SectionFixture {
  Uuid carrierID;
  Uuid otherID;

  // A perforated one-shape layer, and a second perforated layer of `otherShapes` shapes.
  void setUp(std::size_t otherShapes = 1, bool perfCut = true) {
    StickerCutLayer carrier = makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8), Kind::svg);
    carrier.perfCut = perfCut;
    StickerCutLayer other =
        makeLayer("Cut 2", otherShapes == 1 ? squareAt(0.3, 0.3, 0.2) : twoSquares(), Kind::svg);
    other.perfCut = true;
    carrierID = carrier.id;
    otherID = other.id;
    setUpSticker({carrier, other});
    state->setSelection({placementID});
  }
  void setTab(std::optional<PeelTab> tab, std::optional<Uuid> layerID) {
    // Writes the tab straight into the placement, past the section's widgets. This leaves no undo
    // step behind, which the undo counts in the drag test depend on.
    state->updatePlacements([&](std::vector<Placement>& list) {
      list[0].peelTab = tab;
      list[0].peelTabLayerID = layerID;
    });
  }
  // Returns a reference into the state's list; a test that compares before and after an edit has
  // to take a copy.
  const Placement& placement() const { return state->placements().front(); }
};

TEST_F(PeelTabFixture, TheCutGroupShowsTheSwitchNoteAndSlidersByTheTabsState) {
  struct Case {
    const char* what;
    bool perfCut;
    std::size_t otherShapes;
    std::optional<PeelTab> tab;
    bool tabOnOther;   // the tab names the second layer
    bool activeOther;  // the second layer is the active one
    // expected
    bool switchShown, switchEnabled, switchOn, note, sliders;
  };
  const QString plainHelp = "Add a peel-here tab to the sticker outline.";
  const PeelTab on{true, 5, 3};
  const PeelTab off{false, 5, 3};
  const std::vector<Case> cases{
      {"kiss cut with a tab", false, 1, on, false, false, false, false, false, false, false},
      {"perforated, no tab", true, 1, std::nullopt, false, false, true, true, false, false, false},
      {"two shapes, no tab", true, 2, std::nullopt, false, true, true, false, false, true, false},
      {"tab on the active layer", true, 1, on, false, false, true, true, true, false, true},
      {"disabled tab", true, 1, off, false, false, true, true, false, false, false},
      {"tab on another layer", true, 1, on, true, false, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds its own sticker and selects the layer before the section is shown, so
    // nothing carries over from the previous row of the table.
    setUp(c.otherShapes, c.perfCut);
    setTab(c.tab, c.tab ? std::optional<Uuid>(c.tabOnOther ? otherID : carrierID) : std::nullopt);
    state->selectCutLayer(c.activeOther ? otherID : carrierID, stickerID);
    auto section = showSection();
    GlimToggle* toggle = section->peelTabToggle();
    EXPECT_EQ(toggle->isVisible(), c.switchShown);
    // The enabled and on states are compared only where the switch is shown; for a kiss cut layer
    // the expected values in the table are fillers.
    if (c.switchShown) {
      EXPECT_EQ(toggle->isEnabled(), c.switchEnabled);
      EXPECT_EQ(toggle->isOn(), c.switchOn);
    }
    // The note accompanies a switch that is shown but disabled, as with two shapes or a tab held
    // by another layer.
    EXPECT_EQ(section->peelTabNote()->isVisible(), c.note);
    EXPECT_EQ(section->peelTabSection()->isVisible(), c.sliders);
    if (c.switchShown) {
      // The help text depends on the shape count alone: it stays the plain one when another layer
      // holds the tab, although the switch is disabled then too.
      EXPECT_EQ(toggle->toolTip() == plainHelp, c.otherShapes == 1)
          << toggle->toolTip().toStdString();
    }
  }
}

TEST_F(PeelTabFixture, TheSwitchAddsATabOnTheActiveLayerAndRemovesItWithItsLayer) {
  setUp();
  auto section = showSection();
  // Emitting the signal stands in for a click. The placement changes at once, whereas the widgets
  // are checked after the events have run.
  emit section->peelTabToggle()->isOnEdited(true);
  ASSERT_TRUE(placement().peelTab);
  EXPECT_NEAR(placement().peelTab->radiusMM, 4.572, 1e-9) << "a 96-point placement";
  EXPECT_EQ(placement().peelTabLayerID, carrierID);
  QApplication::processEvents();
  EXPECT_TRUE(section->peelTabToggle()->isOn());
  EXPECT_TRUE(section->peelTabSection()->isVisible());

  emit section->peelTabToggle()->isOnEdited(false);
  EXPECT_FALSE(placement().peelTab) << "removed, not merely disabled";
  EXPECT_FALSE(placement().peelTabLayerID);
  EXPECT_EQ(undo.undoActionName(), "Peel Tab");
  // Undo has to bring back the layer id along with the tab, or the tab would belong to no layer.
  undo.undo();
  ASSERT_TRUE(placement().peelTab);
  EXPECT_EQ(placement().peelTabLayerID, carrierID);

  // With the tab on the first layer, the second one cannot take it.
  state->selectCutLayer(otherID, stickerID);
  QApplication::processEvents();
  const Placement before = placement();
  emit section->peelTabToggle()->isOnEdited(true);
  EXPECT_EQ(placement(), before);
  EXPECT_FALSE(section->peelTabToggle()->isOn());
}

TEST_F(PeelTabFixture, ASliderDragOrATypedValueIsOneUndoStep) {
  setUp();
  setTab(PeelTab{true, 6, 0}, carrierID);
  auto section = showSection();
  PeelTabSection* tab = section->peelTabSection();
  ASSERT_TRUE(tab->isVisible());
  InspectorSlider* size = tab->sizeSlider();
  InspectorSlider* position = tab->positionSlider();

  NativeSlider* sizeTrack = size->slider();
  // The size drag is held back in the slider: 7 and 8 reach the document as a single change to 8
  // on release.
  emit sizeTrack->editingChanged(true);
  emit sizeTrack->valueEdited(7);
  emit sizeTrack->valueEdited(8);
  state->setPlacements(state->placements());  // a refresh mid-drag
  QApplication::processEvents();
  EXPECT_EQ(placement().peelTab->radiusMM, 6) << "the document waits for the release";
  EXPECT_EQ(size->value(), 8) << "while the slider keeps showing the drag";
  emit sizeTrack->editingChanged(false);
  EXPECT_EQ(placement().peelTab->radiusMM, 8);
  EXPECT_EQ(placement().peelTabLayerID, carrierID);

  // The position drag writes each value to the document, yet the events processed between -12 and
  // -20 must not split it into two undo steps.
  emit position->editingChanged(true);
  emit position->valueEdited(-12);
  QApplication::processEvents();
  EXPECT_EQ(placement().peelTab->lateralOffsetMM, -12) << "the tab moves live";
  emit position->valueEdited(-20);
  QApplication::processEvents();
  emit position->editingChanged(false);
  EXPECT_EQ(placement().peelTab->lateralOffsetMM, -20);
  EXPECT_EQ(placement().peelTabLayerID, carrierID);

  EXPECT_EQ(undo.undoActionName(), "Peel Tab");
  undo.undo();
  EXPECT_EQ(placement().peelTab, (PeelTab{true, 8, 0})) << "one step for the whole drag";
  undo.undo();
  EXPECT_EQ(placement().peelTab, (PeelTab{true, 6, 0}));
  EXPECT_FALSE(undo.canUndo());
  undo.redo();
  undo.redo();
  EXPECT_EQ(placement().peelTab, (PeelTab{true, 8, -20}));

  // A typed value is one step of its own, as a drag is.
  undo.removeAllActions();
  // Goes through the field as a user does: open the edit, replace the text, commit. Processing
  // events afterwards keeps two typed values from sharing an undo step.
  const auto typeInto = [](InspectorSlider* slider, const QString& text) {
    slider->beginEdit();
    slider->field()->setText(text);
    slider->commitEdit();
    QApplication::processEvents();
  };
  // Typed values are clamped rather than refused: 12 becomes 10 and -400 becomes -250. The layer
  // id must stay as it was.
  typeInto(size, QStringLiteral("12"));
  EXPECT_EQ(placement().peelTab->radiusMM, 10);
  typeInto(position, QStringLiteral("-400"));
  EXPECT_EQ(placement().peelTab->lateralOffsetMM, -250);
  EXPECT_EQ(placement().peelTabLayerID, carrierID);
  EXPECT_EQ(undo.undoActionName(), "Peel Tab");
  undo.undo();
  EXPECT_EQ(placement().peelTab, (PeelTab{true, 10, -20}));
  undo.undo();
  EXPECT_EQ(placement().peelTab, (PeelTab{true, 8, -20}));
  // The history was emptied before typing, so running out after two undos proves that there was
  // one step per typed value.
  EXPECT_FALSE(undo.canUndo());
}

}  // namespace
}  // namespace glimra::testing

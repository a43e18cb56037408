/*
 * Checks the rules and widgets behind an inspector's cut path and layer list, from plain functions
 * over layer facts up to a whole pane driven by mouse and keys. The rule tests build stickers and
 * placements by hand, while the widget tests set up a sticker in the state, select its placement
 * and then build the section or pane. They act through emitted signals, row callbacks or synthetic
 * input, and read the result back from the layers, the peel tabs and the name on the undo stack. A
 * state change reaches a section with a context on a later turn, so events must be processed
 * between the change and a check on what the widgets show. File dialogs, alerts and most traces
 * are answered by the fixture, and dialog answers must be queued before the action that asks for
 * them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

#include "cut_path_section_fixture.h"
#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "support/event_wait.h"
#include "support/focus_ring_probe.h"
#include "ui/inspector/cut_path_rules.h"
#include "ui/inspector/cut_path_section.h"
#include "ui/inspector/inspector_context.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/layer_row.h"
#include "ui/inspector/layers_section.h"
#include "ui/inspector/placement_items_view.h"
#include "ui/inspector/placement_layer_list_view.h"
#include "ui/inspector/single_placement_panel.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_menu_button.h"
#include "ui/kit/glim_picker.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/inspector_slider.h"
#include "ui/kit/native_slider.h"
#include "ui/kit/themed_label.h"

namespace glimra::testing {
namespace {

using Kind = StickerCutLayer::Kind;

// The effective shape count is set to the raw count even when `merge` is true, so a case states
// the count the rule is to see. The id is random; a test that matches facts to a sticker's layer
// must overwrite it.
ActiveCutLayerInfo info(Kind kind, std::size_t subpaths, double margin = 0, double radius = 0,
                        bool merge = false) {
  ActiveCutLayerInfo layer;
  layer.id = Uuid::random();
  layer.kind = kind;
  layer.subpathCount = subpaths;
  layer.effectiveSubpathCount = subpaths;
  layer.cutMarginMM = margin;
  layer.cornerRadiusMM = radius;
  layer.mergeSingleOutline = merge;
  return layer;
}

// Gives a sticker that belongs to no state, for rules that take their facts as arguments.
Sticker stickerWith(std::vector<StickerCutLayer> layers) {
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = std::move(layers);
  return sticker;
}

TEST(CutPathRules, OutlineSwitchesBakeAndUnionFollowTheActiveLayer) {
  const Sticker plain = stickerWith({makeLayer("Cut 1", CutPath::unitRectangle())});
  const Sticker custom = stickerWith({makeLayer("Cut 1", twoSquares())});
  struct Case {
    const char* what;
    const Sticker* sticker;
    ActiveCutLayerInfo layer;
    bool single, crop;
  };
  // A single outline is offered to the trace with two shapes but not to the rectangle with two.
  // The merged rectangle has it with just one shape, so the merge flag counts apart from the
  // number of shapes. The crop switch is expected in the row whose sticker has something other
  // than the unit rectangle as its path.
  const std::vector<Case> cases{
      {"one-shape trace on unit rectangles", &plain, info(Kind::imageTrace, 1), false, false},
      {"two-shape trace", &plain, info(Kind::imageTrace, 2), true, false},
      {"two-shape rectangle", &plain, info(Kind::rectangle, 2), false, false},
      {"merged rectangle", &plain, info(Kind::rectangle, 1, 0, 0, true), true, false},
      {"custom outline", &custom, info(Kind::svg, 2), true, true},
  };
  for (const Case& c : cases) {
    const OutlineToggles toggles = outlineToggles(*c.sticker, c.layer);
    EXPECT_EQ(toggles.singleOutline, c.single) << c.what;
    EXPECT_EQ(toggles.cropToCut, c.crop) << c.what;
  }
  // Without an active layer neither switch is offered, even for the custom outline that has both
  // in the table.
  EXPECT_FALSE(outlineToggles(custom, std::nullopt).any());

  EXPECT_FALSE(canBakePath(std::nullopt));
  EXPECT_FALSE(canBakePath(info(Kind::svg, 1)));
  // A margin can be baked in either direction: 0.05 mm outwards and 0.05 mm inwards both leave
  // something to write into the path.
  EXPECT_TRUE(canBakePath(info(Kind::svg, 1, 0.05)));
  EXPECT_TRUE(canBakePath(info(Kind::svg, 1, -0.05)));
  // The tiny number lands in the radius argument, behind a zero margin. A radius of 5e-10 counts
  // as none, so there is nothing to bake; comparing with exactly zero would turn the button on for
  // rounding noise.
  EXPECT_FALSE(canBakePath(info(Kind::svg, 1, 0, 5e-10)));
  // Merging alone is enough, with margin and radius both zero.
  EXPECT_TRUE(canBakePath(info(Kind::svg, 1, 0, 0, true)));

  const Sticker oneShape = stickerWith({makeLayer("A", squareAt(0, 0, 1))});
  StickerCutLayer hidden = makeLayer("B", squareAt(0, 0, 1));
  // Two layers but one visible shape: hidden layers must not count towards a union.
  hidden.visible = false;
  const Sticker oneVisible = stickerWith({makeLayer("A", squareAt(0, 0, 1)), hidden});
  const Sticker twoLayers =
      stickerWith({makeLayer("A", squareAt(0, 0, 1)), makeLayer("B", squareAt(0, 0, 1))});
  // These facts carry one shape and an id found in none of the stickers. The answers below still
  // differ, so the shapes are counted on the sticker; the active layer just has to be present.
  const auto layer = info(Kind::svg, 1);
  EXPECT_FALSE(canUnionPaths(oneShape, layer, false));
  EXPECT_FALSE(canUnionPaths(oneVisible, layer, false));
  EXPECT_TRUE(canUnionPaths(twoLayers, layer, false));
  EXPECT_TRUE(canUnionPaths(custom, layer, false)) << "one layer of two shapes";
  // The same sticker and layer gave true above, so the running union alone turns the answer, which
  // keeps a second one from starting on top of it.
  EXPECT_FALSE(canUnionPaths(twoLayers, layer, true)) << "a union is running";
  EXPECT_FALSE(canUnionPaths(twoLayers, std::nullopt, false));
}

TEST(CutPathRules, AMarginIsActiveWhenItsOffsetChangesThePathsStructure) {
  Placement placement;
  placement.size = {96, 96};
  const CutPath ellipse = CutPath::unitEllipse();
  EXPECT_TRUE(hasActiveMargin(ellipse, placement, 1)) << "the offset circle is many corners";
  EXPECT_FALSE(hasActiveMargin(ellipse, placement, 0));
  // Margins this close to zero are treated as zero, as the radius is when baking.
  EXPECT_FALSE(hasActiveMargin(ellipse, placement, 5e-10));
  EXPECT_FALSE(hasActiveMargin(std::nullopt, placement, 1));
  // A placement with no height gives no area to offset in. The rule must answer false there
  // instead of working with a zero dimension.
  Placement flat = placement;
  flat.size = {96, 0};
  EXPECT_FALSE(hasActiveMargin(ellipse, flat, 1));

  ActiveCutLayerInfo layer = info(Kind::ellipse, 1, 1);
  // Made without a function of its own, the check answers by its default computation; the next
  // test passes one in to count the calls.
  ActiveMarginCheck check;
  EXPECT_TRUE(showsPathEditingHint(layer, ellipse, placement, check));
  layer.cutMarginMM = 0;
  EXPECT_FALSE(showsPathEditingHint(layer, ellipse, placement, check));
  // The margin is still zero from the step above, so a corner radius by itself is enough to bring
  // the hint up.
  layer.cornerRadiusMM = 0.2;
  EXPECT_TRUE(showsPathEditingHint(layer, ellipse, placement, check));
}

// Growing an outline is the costly part, so the check keeps its answer while the inputs that shape
// it stay the same. Position is not one of them.
TEST(CutPathRules, TheKeptMarginAnswerFollowsEveryChangeButAMove) {
  Placement placement;
  placement.size = {96, 96};
  const CutPath ellipse = CutPath::unitEllipse();
  int computed = 0;
  // Wraps the real rule, so the answers stay true ones while `computed` shows how often it was
  // actually asked.
  ActiveMarginCheck check(
      [&](const std::optional<CutPath>& path, const Placement& at, double marginMM) {
        ++computed;
        return hasActiveMargin(path, at, marginMM);
      });
  EXPECT_TRUE(check(ellipse, placement, 1));
  EXPECT_EQ(computed, 1);
  placement.position = {300, 40};
  EXPECT_TRUE(check(ellipse, placement, 1)) << "moved";
  EXPECT_EQ(computed, 1) << "a move grows no outline";
  EXPECT_FALSE(check(ellipse, placement, 0)) << "no margin";
  EXPECT_FALSE(check(CutPath::unitRectangle(), placement, 1)) << "a square stays four corners";
  // The very question asked first, yet it is worked out anew: the check keeps its latest answer,
  // and the rectangle has replaced the ellipse in between.
  EXPECT_TRUE(check(ellipse, placement, 1)) << "the ellipse again";
  placement.size = {96, 0};
  EXPECT_FALSE(check(ellipse, placement, 1)) << "flattened";
  // The count runs 1 for the first call, still 1 after the move, then 2 for no margin, 3 for the
  // rectangle, 4 for the ellipse again and 5 for the flat size.
  EXPECT_EQ(computed, 5) << "every other change is answered afresh";
}

// The facts depend on three things: whether the placement has a tab, which layer holds it, and how
// many shapes the active layer has.
TEST(CutPathRules, APeelTabIsAllowedOnItsOwnLayerOrOnASingleOutlineWithoutAnother) {
  StickerCutLayer carrier = makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8));
  carrier.perfCut = true;
  StickerCutLayer other = makeLayer("Cut 2", squareAt(0.2, 0.2, 0.2));
  other.perfCut = true;
  const Sticker sticker = stickerWith({carrier, other});
  Placement noTab;
  Placement tabbed;
  tabbed.peelTab = PeelTab{};
  tabbed.peelTabLayerID = carrier.id;

  ActiveCutLayerInfo onCarrier = info(Kind::svg, 1);
  // Replaces the random id from `info`, since a tab is matched to the active layer by id.
  onCarrier.id = carrier.id;
  ActiveCutLayerInfo onOther = info(Kind::svg, 1);
  onOther.id = other.id;
  ActiveCutLayerInfo twoShapes = info(Kind::svg, 2);
  twoShapes.id = other.id;

  EXPECT_TRUE(peelTabFacts(sticker, noTab, onOther).allowed);
  EXPECT_TRUE(peelTabFacts(sticker, tabbed, onCarrier).onActiveLayer);
  EXPECT_TRUE(peelTabFacts(sticker, tabbed, onCarrier).allowed);
  // The active layer is a single outline and would take a tab; the one already on the carrier is
  // what forbids it. The help stays the ordinary text, because turning on Single outline would not
  // change this answer.
  const PeelTabFacts elsewhere = peelTabFacts(sticker, tabbed, onOther);
  EXPECT_FALSE(elsewhere.allowed) << "one tab per sticker";
  EXPECT_EQ(peelTabHelp(elsewhere, onOther), "Add a peel-here tab to the sticker outline.");
  // Here no tab exists at all, so the two shapes are the sole reason for the refusal, and the help
  // names the switch that removes it.
  const PeelTabFacts shapes = peelTabFacts(sticker, noTab, twoShapes);
  EXPECT_FALSE(shapes.allowed);
  EXPECT_EQ(peelTabHelp(shapes, twoShapes),
            "Turn on Single outline to add a peel tab; only one peel tab is allowed per "
            "sticker.");
}

// Enabled tabs are taken off while the margin moves and put back when the drag ends. Whatever ends
// it must restore the tabs, empty the session's list of them and register one step.
TEST_F(SectionFixture, AMarginDragLiftsThePeelTabsAndIsOneUndoStepHoweverItEnds) {
  // Three placements: enabled tabs of {5, 3} and {7, -4}, and a third without a tab. All of them
  // must come back exactly, not just the selected one's.
  const auto before = setUpSelectedTabbedSticker();

  struct Ending {
    const char* what;
    // Takes the owning pointer by reference so that an ending can destroy the section in the
    // middle of its drag.
    std::function<void(std::unique_ptr<CutPathSection>&)> end;
  };
  const std::vector<Ending> endings{
      {"release", [](auto& section) { emit section->marginSlider()->editingChanged(false); }},
      {"section destroyed", [](auto& section) { section.reset(); }},
      {"selection changes",
       [this](auto&) {
         state->setSelection({});
         QApplication::processEvents();
       }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    // Selecting again and clearing the undo stack gives each ending the same start, whatever the
    // one before left selected or registered.
    select();
    undo.removeAllActions();
    auto section = showSection();
    // The signal a slider sends when a drag begins; the tabs must be gone as soon as it returns,
    // with no turn in between.
    emit section->marginSlider()->editingChanged(true);
    EXPECT_FALSE(anyEnabled(tabs())) << "no tab while the margin moves";
    emit section->marginSlider()->valueEdited(1.26);
    emit section->marginSlider()->valueEdited(2.04);
    // The last live value wins and is rounded to a tenth of a millimetre: 2.04 is stored as 2.0.
    // The layer already has it while the drag is still open.
    EXPECT_EQ(layer(0).cutMarginMM, 2.0);
    EXPECT_FALSE(undo.canUndo()) << "live values register nothing";

    ending.end(section);
    // The tabs are compared before the undo, as they belong to the end of the drag and not to its
    // undo step. If lifting them were part of the step, the undo below would change them too.
    EXPECT_EQ(tabs(), before);
    EXPECT_TRUE(state->editSession().marginDragDisabledPeelTabs().empty());
    EXPECT_EQ(undo.undoActionName(), "Change Cut Margin");
    undo.undo();
    EXPECT_EQ(layer(0).cutMarginMM, 0);
    EXPECT_EQ(tabs(), before) << "the undo restores the margin only";
    // One undo has emptied the stack, so the two live values left no steps of their own.
    EXPECT_FALSE(undo.canUndo());
  }
}

// In the pane, a selection that replaces the placement panel ends the drag on the next turn,
// though the old panel is only deleted later.
TEST_F(SectionFixture, TheInspectorEndsAMarginDragWhenItsPlacementIsNoLongerSelected) {
  const auto before = setUpSelectedTabbedSticker();
  const auto view = showInspector();
  // Belongs to the placement panel, so it must not be used once the selection is cleared below.
  CutPathSection* section = view->placementPanel()->cutPathSection();
  emit section->marginSlider()->editingChanged(true);
  emit section->marginSlider()->valueEdited(2);
  ASSERT_FALSE(anyEnabled(tabs()));

  state->setSelection({});
  // One turn is enough: the panel is already out of the view, and the drag's step and tabs are
  // settled without waiting for its deletion.
  QApplication::processEvents();
  EXPECT_EQ(view->placementPanel(), nullptr);
  EXPECT_EQ(tabs(), before);
  EXPECT_EQ(undo.undoActionName(), "Change Cut Margin");
}

// A value typed into the box is one step, named as a drag of the same slider is, and leaves
// the tabs where they are.
TEST_F(SectionFixture, ATypedMarginOrRadiusIsOneUndoStepNamedAsTheDrags) {
  const auto before = setUpSelectedTabbedSticker();
  auto section = showSection();
  // The typed keys go to a field that needs the keyboard focus, and Qt gives focus to widgets of
  // the active window.
  QApplication::setActiveWindow(section.get());
  struct Case {
    const char* name;
    InspectorSlider* slider;
    const char* typed;
    // A pointer to member lets one loop read back whichever of the two values the slider edits.
    double StickerCutLayer::*field;
    double value;
  };
  // The radius is typed as 3.33 and stored as 3.3, so typed values are rounded to a tenth just as
  // dragged ones are.
  const Case cases[] = {
      {"Change Cut Margin", section->marginSlider(), "2", &StickerCutLayer::cutMarginMM, 2},
      {"Change Corner Radius", section->radiusSlider(), "3.33", &StickerCutLayer::cornerRadiusMM,
       3.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before ends with a redo, which leaves its step on the stack; without clearing it,
    // the check for a single step would fail.
    undo.removeAllActions();
    QTest::mouseClick(c.slider->valueBox(), Qt::LeftButton);
    ASSERT_TRUE(c.slider->isEditing());
    // Selects the old value so that the typed text replaces it instead of being inserted beside
    // it.
    c.slider->field()->selectAll();
    QTest::keyClicks(c.slider->field(), c.typed);
    QTest::keyClick(c.slider->field(), Qt::Key_Return);
    EXPECT_EQ(layer(0).*c.field, c.value);
    EXPECT_EQ(tabs(), before);
    EXPECT_EQ(undo.undoActionName(), c.name);
    undo.undo();
    EXPECT_EQ(layer(0).*c.field, 0);
    EXPECT_FALSE(undo.canUndo()) << "one step";
    undo.redo();
    EXPECT_EQ(layer(0).*c.field, c.value);
    EXPECT_EQ(tabs(), before);
  }
}

// A press on the knob that moves nothing registers nothing and leaves Redo as it was.
TEST_F(SectionFixture, APressOnTheKnobThatChangesNothingRegistersNoStep) {
  setUpSelectedTabbedSticker();
  // Builds a Redo to watch: the margin goes to 3 live, is committed against its starting value of
  // 0, and is undone. The layer is back at 0 with one step waiting to be redone.
  state->setActiveCutLayerMargin(stickerID, 3);
  state->commitCutMargin(stickerID, 0, &undo);
  undo.undo();
  ASSERT_TRUE(undo.canRedo());
  auto section = showSection();
  NativeSlider* knob = section->marginSlider()->slider();

  // Where the knob sits depends on the style, the range and the current position, so the style is
  // asked for its rectangle. A press beside the knob would land on the groove and could change the
  // value.
  QStyleOptionSlider option;
  option.initFrom(knob);
  option.orientation = Qt::Horizontal;
  option.minimum = knob->minimum();
  option.maximum = knob->maximum();
  option.sliderPosition = knob->sliderPosition();
  option.sliderValue = knob->value();
  option.subControls = QStyle::SC_SliderHandle;
  const QPoint centre =
      knob->style()
          ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, knob)
          .center();
  QTest::mousePress(knob, Qt::LeftButton, {}, centre);
  EXPECT_TRUE(knob->isSliderDown()) << "pressed on the knob";
  // Released at the point of the press, so the slider goes through the start and end of a drag
  // with no value in between.
  QTest::mouseRelease(knob, Qt::LeftButton, {}, centre);
  EXPECT_EQ(layer(0).cutMarginMM, 0);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(undo.redoActionName(), "Change Cut Margin") << "Redo kept";
}

// After a click on the knob the arrows move the margin by the tenth its box shows; the keys
// in a row are one step, which Undo finds registered.
TEST_F(SectionFixture, ArrowKeysMoveAFocusedMarginAndAreOneStep) {
  const auto before = setUpSelectedTabbedSticker();
  auto section = showSection();
  QApplication::setActiveWindow(section.get());
  NativeSlider* knob = section->marginSlider()->slider();
  // Gives the knob the focus a click would, without pressing it, so the arrow keys are the first
  // edit.
  knob->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(knob->hasFocus());
  QTest::keyClick(knob, Qt::Key_Right);
  QTest::keyClick(knob, Qt::Key_Right);
  QTest::keyClick(knob, Qt::Key_Right);
  QApplication::processEvents();
  // Three presses of 0.1 each. The comparison allows for the last bits, since tenths have no exact
  // binary form.
  EXPECT_DOUBLE_EQ(layer(0).cutMarginMM, 0.3);
  EXPECT_EQ(section->marginSlider()->valueBox()->text(), "0.3");
  EXPECT_FALSE(anyEnabled(tabs())) << "the tabs wait for the keys to end, as for a drag";
  QTest::keyClick(knob, Qt::Key_Left);
  // Down from 0.3 by one press: both directions belong to the same run, and the value follows at
  // once.
  EXPECT_DOUBLE_EQ(layer(0).cutMarginMM, 0.2);

  // Losing the focus is what closes the run. The tabs return and the step is registered right
  // then, before another turn passes.
  knob->clearFocus();
  EXPECT_EQ(tabs(), before);
  EXPECT_EQ(undo.undoActionName(), "Change Cut Margin");
  undo.undo();
  // The undo goes back to the margin from before the first key, not to the 0.3 the run passed
  // through.
  EXPECT_EQ(layer(0).cutMarginMM, 0);
  EXPECT_FALSE(undo.canUndo()) << "one step for the run of keys";
}

// An edit in the pane leaves the rows under the pointer where they were: with the radius row
// at the foot of the scrolled pane and the next controls below it, a typed radius neither
// scrolls the pane nor moves a row.
TEST_F(SectionFixture, ATypedRadiusLeavesTheRowsUnderThePointerWhereTheyWere) {
  setUpSticker({makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8), Kind::svg)});
  select();
  // Short enough that the pane has to scroll, which the setup below relies on.
  const auto view = showInspector(520);
  CutPathSection* section = view->placementPanel()->cutPathSection();
  InspectorSlider* radius = section->radiusSlider();
  // Looks at direct children only, so that a scroll area nested deeper in the pane cannot be taken
  // for the pane's own.
  auto* pane = view->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(pane, nullptr);
  const int rowBottom = radius->mapTo(pane->widget(), QPoint(0, radius->height())).y();
  // Puts the foot of the radius row 8 pixels above the foot of the viewport. With the row ending
  // at 700 and a viewport 500 high, the pane scrolls to 208 and the row ends at 492.
  pane->verticalScrollBar()->setValue(rowBottom + 8 - pane->viewport()->height());
  QApplication::processEvents();
  // Records the scroll position as well as where the rows stand in the view, so a scroll and a
  // shift in the layout that cancel each other out are still noticed.
  const auto rows = [&] {
    return std::vector<int>{pane->verticalScrollBar()->value(),
                            section->marginSlider()->mapTo(view.get(), QPoint()).y(),
                            radius->mapTo(view.get(), QPoint()).y(),
                            section->addPathButton()->mapTo(view.get(), QPoint()).y()};
  };
  const std::vector<int> before = rows();
  // Guards the setup: the button has to start less than 50 pixels below the visible foot, the
  // place where a row that grows or a pane that scrolls would show.
  ASSERT_LT(section->addPathButton()->mapTo(pane->viewport(), QPoint()).y(),
            pane->viewport()->height() + 50)
      << "the next control lies near the foot";

  QTest::mouseClick(radius->valueBox(), Qt::LeftButton);
  ASSERT_TRUE(radius->isEditing());
  radius->field()->selectAll();
  QTest::keyClicks(radius->field(), "3");
  EXPECT_EQ(rows(), before) << "the open field";
  QTest::keyClick(radius->field(), Qt::Key_Return);
  // Two turns, so that the refresh and any layout work it posts are both done before the rows are
  // measured again.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(layer(0).cornerRadiusMM, 3);
  EXPECT_EQ(rows(), before);
}

// The fixture's tracer records each call and answers when told to, which holds the union open long
// enough to look at the button in between.
TEST_F(SectionFixture, UnionRunsOnTheTracerAndKeepsTheButtonOffUntilItReturns) {
  setUpSticker({makeLayer("A", squareAt(0.1, 0.1, 0.4)), makeLayer("B", squareAt(0.3, 0.3, 0.4))});
  select();
  auto section = showSection();
  EXPECT_FALSE(section->pathToolsRow()->isVisible()) << "tools only while editing";
  section->editPathButton()->click();
  QApplication::processEvents();
  ASSERT_TRUE(section->pathToolsRow()->isVisible());
  ASSERT_TRUE(section->unionButton()->isEnabled());

  section->unionButton()->click();
  // Asserted before the call is indexed. Both layers go to the tracer in one call, together with
  // the placement's size.
  ASSERT_EQ(tracer.calls.size(), 1u);
  EXPECT_EQ(tracer.calls[0]->paths.size(), 2u);
  EXPECT_EQ(tracer.calls[0]->size, (Size{96, 96}));
  EXPECT_EQ(tracer.calls[0]->factor, 0);
  EXPECT_TRUE(section->unionInProgress());
  EXPECT_FALSE(section->unionButton()->isEnabled());

  // The outline is handed in, not computed, so finding it in the layer shows that the tracer's
  // answer is stored as it came. It takes the place of both layers.
  tracer.complete(0, squareAt(0.1, 0.1, 0.6));
  QApplication::processEvents();
  EXPECT_FALSE(section->unionInProgress());
  ASSERT_EQ(theSticker().cutLayers.size(), 1u);
  EXPECT_EQ(layer(0).path, squareAt(0.1, 0.1, 0.6));
  EXPECT_EQ(undo.undoActionName(), "Union Cut Paths");

  // A trace that finds nothing ends quietly and lets the button work again.
  undo.undo();
  // The section has to see the two layers again first: with one single-shape layer the button is
  // disabled, and `click()` on a disabled button does nothing.
  QApplication::processEvents();
  section->unionButton()->click();
  // The calls pile up over the test, so the second union is call 1. Its empty answer must leave
  // both layers in place.
  tracer.complete(1, std::nullopt);
  QApplication::processEvents();
  EXPECT_EQ(theSticker().cutLayers.size(), 2u);
  EXPECT_TRUE(section->unionButton()->isEnabled());
}

TEST_F(SectionFixture, UnionWithTheSharedTracerMergesATwoPartSticker) {
  // The squares overlap between 0.4 and 0.6 on both axes, so a true union is one outline, not two.
  setUpSticker({makeLayer("A", squareAt(0.1, 0.1, 0.5)), makeLayer("B", squareAt(0.4, 0.4, 0.5))});
  state->outlineTracer = nullptr;  // the real tracer on its worker
  select();
  auto section = showSection();
  section->editPathButton()->click();
  QApplication::processEvents();
  section->unionButton()->click();
  EXPECT_TRUE(section->unionInProgress());
  // The worker's answer arrives through the event loop, which this wait keeps running. It ends
  // when the layers have merged or when the cap is reached.
  EXPECT_TRUE(QTest::qWaitFor([&] { return theSticker().cutLayers.size() == 1; }, kEventWaitCapMs));
  EXPECT_EQ(layer(0).path.subpaths.size(), 1u) << "the overlapping squares are one outline";
  EXPECT_FALSE(section->unionInProgress());
}

// Picking SVG asks for a file within the press itself. An unusable answer must leave the layer,
// the undo stack and the picker as they were.
TEST_F(SectionFixture, LoadingAnSvgSourceReportsUnusableFilesThroughTheDialogs) {
  const StickerCutLayer only = makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8));
  setUpSticker({only});
  select();
  auto section = showSection();
  const QString empty = folder.filePath("empty.svg");
  QFile emptyFile(empty);
  ASSERT_TRUE(emptyFile.open(QIODevice::WriteOnly));
  // Well-formed SVG, but a shape inside `defs` is not drawn unless something refers to it, so the
  // file has no usable path.
  emptyFile.write(
      "<svg xmlns='http://www.w3.org/2000/svg'><defs><rect width='5' height='5'/></defs></svg>");
  emptyFile.close();
  const QString good = folder.filePath("good.svg");
  QFile goodFile(good);
  ASSERT_TRUE(goodFile.open(QIODevice::WriteOnly));
  goodFile.write(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect x='1' y='1' width='8' "
      "height='8'/></svg>");
  goodFile.close();

  struct Case {
    const char* what;
    QStringList answer;
    bool alert;
  };
  // Cancelling is an empty list of files and stays silent. A file without paths and a file that
  // does not exist both end in the same alert.
  const std::vector<Case> failures{{"cancelled", {}, false},
                                   {"pathless", {empty}, true},
                                   {"unreadable", {folder.filePath("missing.svg")}, true}};
  GlimSegmentRow* pathType = section->pathTypePicker()->segments();
  for (const Case& c : failures) {
    alerts.alerts.clear();
    // Queued before the press because the dialog takes its answer while the click is still being
    // handled. An alert answer is added just for the cases that raise one.
    alerts.openAnswers.push_back(c.answer);
    if (c.alert) alerts.alertAnswers.push_back({});
    // A press moves the picker before it asks for the file.
    QTest::mouseClick(pathType, Qt::LeftButton, {}, pathType->segmentRect(1).center().toPoint());
    EXPECT_EQ(layer(0), only) << c.what;
    EXPECT_FALSE(undo.canUndo()) << c.what;
    // Read with no turn processed in between: the press moved the picker to SVG, and the refusal
    // must put it back itself, since no state change will cause a refresh.
    EXPECT_EQ(pathType->selection().toInt(), static_cast<int>(Kind::imageTrace))
        << c.what << ": the picker shows the layer's kind again at once";
    // An assert, because the checks below index the first alert.
    ASSERT_EQ(alerts.alerts.size(), c.alert ? 1u : 0u) << c.what;
    if (c.alert) {
      EXPECT_EQ(alerts.alerts[0].message, "Could Not Load SVG");
      EXPECT_EQ(alerts.alerts[0].informativeText,
                "No usable paths were found in the selected SVG file.");
    }
  }
  EXPECT_EQ(alerts.openPanels.back().title, "Load Cut Path from SVG");

  alerts.openAnswers.push_back({good});
  // Sent from the picker directly, as the press was covered above. The whole load is one step: the
  // undo must give back a layer equal to the original, kind and path included.
  emit section->pathTypePicker()->selectionEdited(static_cast<int>(Kind::svg));
  EXPECT_EQ(layer(0).kind, Kind::svg);
  EXPECT_EQ(undo.undoActionName(), "Edit Path");
  undo.undo();
  EXPECT_EQ(layer(0), only);
}

TEST_F(SectionFixture, TheHintShowsWhileTheEditedLayerHasAnActiveMargin) {
  StickerCutLayer ellipse = makeLayer("Cut 1", CutPath::unitEllipse(), Kind::ellipse);
  ellipse.cutMarginMM = 1;
  setUpSticker({ellipse});
  select();
  auto section = showSection();
  section->editPathButton()->click();
  QApplication::processEvents();
  EXPECT_TRUE(section->pathEditingHint()->isVisible());
  EXPECT_TRUE(section->bakeButton()->isEnabled());
  // Changed in the state and not through the slider, so the hint and the Bake button are seen to
  // follow the layer itself.
  state->setCutLayerMargin(stickerID, ellipse.id, 0);
  QApplication::processEvents();
  EXPECT_FALSE(section->pathEditingHint()->isVisible());
  EXPECT_FALSE(section->bakeButton()->isEnabled());

  // The button is fetched afresh, since the accessor returns a different button while a path is
  // being edited. This click ends the editing.
  section->editPathButton()->click();
  QApplication::processEvents();
  EXPECT_FALSE(state->editSession().pathEditStickerID());
  EXPECT_FALSE(section->pathToolsRow()->isVisible());
}

// The hint's text wraps over the lines the pane's width leaves it, and its box holds every line:
// on a pane made narrower than it was first shown, none is cut off at its top or bottom.
TEST_F(SectionFixture, ThePathEditingHintHoldsAllItsLines) {
  StickerCutLayer ellipse = makeLayer("Cut 1", CutPath::unitEllipse(), Kind::ellipse);
  ellipse.cutMarginMM = 1;
  setUpSticker({ellipse});
  select();
  // First shown 320 wide and then narrowed to 300, so the text has to wrap anew after its first
  // layout.
  const auto view = showInspector(500);
  view->resize(300, 500);
  CutPathSection* section = view->placementPanel()->cutPathSection();
  section->editPathButton()->click();
  QApplication::processEvents();
  ASSERT_TRUE(section->pathEditingHint()->isVisible());
  const auto* text = section->pathEditingHint()->findChild<QLabel*>();
  ASSERT_NE(text, nullptr);
  // `heightForWidth` gives the height the wrapped text needs at its present width; a label lower
  // than that would cut off a line.
  EXPECT_GE(text->height(), text->heightForWidth(text->width()))
      << "the text is " << text->width() << " wide";
}

// Edit Path and Done Editing take each other's place: pressed from the keyboard, the keys stay
// on the button that now stands there rather than going on to the next control.
TEST_F(SectionFixture, TheKeysStayWhereEditPathAndDoneEditingSwap) {
  setUpSticker({makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8), StickerCutLayer::Kind::svg)});
  select();
  const auto view = showInspector();
  CutPathSection* section = view->placementPanel()->cutPathSection();
  for (const bool editing : {true, false}) {
    SCOPED_TRACE(editing ? "to Done Editing" : "back to Edit Path");
    // Kept to compare with later: after the key press the accessor returns the other button of the
    // pair, and the focus must have moved to it.
    GlimButton* pressed = section->editPathButton();
    pressed->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pressed->hasFocus());
    QTest::keyClick(pressed, Qt::Key_Space);
    QApplication::processEvents();
    // The first pass enters editing and the second leaves it, so the swap is tested in both
    // directions on the same pane.
    ASSERT_EQ(state->editSession().pathEditStickerID().has_value(), editing);
    GlimButton* shown = section->editPathButton();
    ASSERT_NE(shown, pressed);
    EXPECT_TRUE(shown->hasFocus())
        << "the keys are on " << focusStopName(*QApplication::focusWidget()).toStdString();
  }
}

TEST_F(SectionFixture, WithoutALayerThePickerAddsOneAndAddedLayersAreOneStep) {
  setUpSticker({});
  select();
  auto section = showSection();
  // With no layer there is nothing for a margin, a path edit or a cut kind to act on, so their
  // controls are hidden or disabled while the picker stays usable.
  EXPECT_FALSE(section->marginRow()->isVisible());
  EXPECT_FALSE(section->editPathButton()->isEnabled());
  EXPECT_FALSE(section->cutGroup()->isVisible());
  // A cancelled SVG adds nothing, and the picker is back on the kind shown without a layer.
  GlimSegmentRow* pathType = section->pathTypePicker()->segments();
  alerts.openAnswers.push_back({});
  QTest::mouseClick(pathType, Qt::LeftButton, {}, pathType->segmentRect(1).center().toPoint());
  EXPECT_TRUE(theSticker().cutLayers.empty());
  EXPECT_EQ(pathType->selection().toInt(), static_cast<int>(Kind::imageTrace));

  // With no layer to change, choosing a kind creates one of that kind, names it and selects it,
  // all in a single step.
  emit section->pathTypePicker()->selectionEdited(static_cast<int>(Kind::ellipse));
  ASSERT_EQ(theSticker().cutLayers.size(), 1u);
  EXPECT_EQ(layer(0).name, "Cut 1");
  EXPECT_EQ(layer(0).path, CutPath::unitEllipse());
  EXPECT_EQ(state->selectedCutLayerID(), layer(0).id);
  EXPECT_EQ(undo.undoActionName(), "Add Cut Layer");
  // The layer exists at once, but the rows appear with the next context.
  QApplication::processEvents();
  EXPECT_TRUE(section->marginRow()->isVisible());
  EXPECT_TRUE(section->editPathButton()->isEnabled());
  undo.undo();
  EXPECT_TRUE(theSticker().cutLayers.empty());
  EXPECT_EQ(undo.redoActionName(), "Add Cut Layer");
}

TEST_F(SectionFixture, TheCutPickerChangesPerforationOnTheNextTurn) {
  setUpSticker({makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8))});
  // Turning perforation on otherwise raises a warning that needs an answer; this setting keeps it
  // out of the test.
  defaults.setBool("suppressKnifePressureWarning", true);
  select();
  auto section = showSection();
  emit section->cutPicker()->selectionEdited(true);
  // Still off right after the signal: the change is put off until the picker has finished handling
  // its own edit.
  EXPECT_FALSE(layer(0).perfCut);
  QApplication::processEvents();
  EXPECT_TRUE(layer(0).perfCut);
}

// The inspector alone listens to the state and hands its panel one context per turn. A
// section that listened as well would refresh twice per change, the cut path section working
// out the edited path's offset twice; handed a context, the sections stay as they are through
// every change until the next context comes.
TEST_F(SectionFixture, SectionsChangeOnlyWithTheContextTheyAreHanded) {
  const StickerCutLayer first = makeLayer("Cut 1", CutPath::unitEllipse(), Kind::ellipse);
  const StickerCutLayer second = makeLayer("Cut 2", squareAt(0.1, 0.1, 0.8), Kind::svg);
  setUpSticker({first, second});
  select();
  // Built without `followState`, so nothing but `hand` below gives them a context.
  LayersSection layers(edit());
  CutPathSection cutPath(edit());
  // Derives the context once and gives the same one to both sections, as a panel does.
  const auto hand = [&] {
    const InspectorContext context = InspectorContext::derive(*state);
    layers.setContext(context);
    cutPath.setContext(context);
  };
  hand();
  ASSERT_EQ(layers.rows().size(), 3u);
  ASSERT_TRUE(layers.rows()[1].selected);
  ASSERT_EQ(cutPath.marginSlider()->value(), 0);

  // Pairs a change to the state with a test of whether a section shows it, to be asked before and
  // after the context is handed over.
  struct Change {
    const char* what;
    std::function<void()> apply;
    std::function<bool()> shown;
  };
  // The order matters, as the changes build on each other: the margin is set while its layer is
  // still the selected one, and clearing the selection comes last because it empties everything.
  // The sections are never shown, so the tools row is asked whether it would be visible within its
  // parent.
  const std::vector<Change> changes{
      {"the margin", [&] { state->setCutLayerMargin(stickerID, first.id, 2); },
       [&] { return cutPath.marginSlider()->value() == 2; }},
      {"the selected layer", [&] { state->selectCutLayer(second.id, stickerID); },
       [&] { return layers.rows()[2].selected; }},
      {"path editing", [&] { state->beginPathEditing(stickerID, placementID); },
       [&] { return cutPath.pathToolsRow()->isVisibleTo(&cutPath); }},
      {"the selection", [&] { state->setSelection({}); },
       [&] { return !cutPath.placementID() && layers.rows().empty(); }},
  };
  for (const Change& change : changes) {
    change.apply();
    // Gives a section that listened by itself the turn it would need to refresh; without this the
    // check below would pass for the wrong reason.
    QApplication::processEvents();
    EXPECT_FALSE(change.shown()) << change.what << " reached a section without a context";
    hand();
    EXPECT_TRUE(change.shown()) << change.what;
  }
}

// The layers list: the image first, then each cut layer with its summary.
TEST_F(SectionFixture, LayerRowsListTheImageAndEachLayerAndDeleteTakesTheirTabs) {
  StickerCutLayer rect = makeLayer("Cut 1", CutPath::unitRectangle(), Kind::rectangle);
  rect.perfCut = true;
  CutPath threeShapes = twoSquares();
  // A third square beside the two gives 3 shapes of 4 points each, the 12 points expected in the
  // row's summary.
  threeShapes.subpaths.push_back(squareAt(0.45, 0.05, 0.1).subpaths.front());
  const StickerCutLayer svg = makeLayer("Cut 2", threeShapes, Kind::svg);
  const StickerCutLayer trace = makeLayer("Cut 3", twoSquares());
  setUpSticker({rect, svg, trace});
  std::vector<Uuid> tabbed;
  addTabbedPlacements(rect.id, tabbed);
  // The helper leaves the third placement without a tab. It gets a disabled one on the same layer,
  // to show that deleting the layer takes away enabled tabs alone.
  state->updatePlacements([&](std::vector<Placement>& list) {
    list[2].peelTab = PeelTab{false, 4, 0};  // disabled: stays
    list[2].peelTabLayerID = rect.id;
  });
  select();
  LayersSection section(edit());
  followState(*state, section);

  const auto& rows = section.rows();
  // One row for the image and three for the layers, so layer `i` stands in row `i + 1` in all the
  // checks below.
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_EQ(section.rowWidgets().size(), 4u);
  EXPECT_EQ(rows[0].title, "Star");
  EXPECT_EQ(rows[0].subtitle, "Image");
  EXPECT_FALSE(rows[0].showRemoveBackgroundButton);
  EXPECT_FALSE(rows[0].onFillBackground);
  EXPECT_EQ(rows[1].subtitle, "Rect - 4 pts");
  EXPECT_EQ(rows[2].subtitle, "SVG - 12 pts - 3 shapes");
  EXPECT_EQ(rows[3].subtitle, "Img Trace - 8 pts - 2 shapes");
  EXPECT_TRUE(rows[1].selected) << "the first layer while none is selected";
  EXPECT_FALSE(rows[2].selected);
  EXPECT_EQ(rows[1].cutBindings->cropTitle, "Crop to Cut Line");

  // Choosing a row sets the current layer and also records it under its sticker.
  rows[2].action();
  EXPECT_EQ(state->selectedCutLayerID(), svg.id);
  EXPECT_EQ(state->selectedCutLayerBySticker[stickerID], svg.id);

  // Deletes the rectangle that carries the tabs. Both enabled tabs go with it, including the one
  // on a placement that is not selected.
  section.rows()[1].onDelete();
  EXPECT_FALSE(state->placements()[0].peelTab);
  EXPECT_FALSE(state->placements()[1].peelTab);
  ASSERT_TRUE(state->placements()[2].peelTab) << "a disabled tab is left alone";
  EXPECT_EQ(theSticker().cutLayers.size(), 2u);
  EXPECT_EQ(undo.undoActionName(), "Delete Cut Layer");
  QApplication::processEvents();
  // The row widgets catch up a turn after the layer is gone: the image and two layers remain.
  EXPECT_EQ(section.rowWidgets().size(), 3u);
}

TEST_F(SectionFixture, ChangingARowToTraceReusesATracedOutlineInOneUndoableStep) {
  const StickerCutLayer rect = makeLayer("Cut 1", CutPath::unitRectangle(), Kind::rectangle);
  const StickerCutLayer traced = makeLayer("Outline", twoSquares());
  setUpSticker({rect, traced});
  select();
  LayersSection section(edit());
  followState(*state, section);
  // Row 1 is the rectangle. The sticker already has a traced outline in its other layer, so that
  // path is copied over and the tracer is not called.
  section.rows()[1].cutBindings->changeKind(Kind::imageTrace);
  EXPECT_EQ(layer(0).path, twoSquares());
  EXPECT_EQ(layer(0).kind, Kind::imageTrace);
  EXPECT_TRUE(layer(0).appliesCutMargin);
  EXPECT_TRUE(tracer.calls.empty()) << "no trace for a reused outline";
  ASSERT_TRUE(undo.canUndo());
  undo.undo();
  // Compares the whole layer, so the path, the kind and the margin flag must all return in the one
  // step.
  EXPECT_EQ(layer(0), rect);
  undo.redo();
  EXPECT_EQ(layer(0).path, twoSquares());
}

// The row widget's own menu reaches the state; a refresh keeps the same row widgets.
TEST_F(SectionFixture, ARowsMenuChangesItsLayersKindAndTheRowsStayInPlace) {
  const StickerCutLayer first = makeLayer("Cut 1", twoSquares());
  const StickerCutLayer second = makeLayer("Cut 2", twoSquares(), Kind::svg);
  setUpSticker({first, second});
  select();
  LayersSection section(edit());
  followState(*state, section);
  // A copy of the pointers, to tell after the refresh whether the same widgets are still in use.
  // Rebuilding the rows would drop the focus or an open menu along with the old widgets.
  const std::vector<LayerRow*> before = section.rowWidgets();
  ASSERT_EQ(before.size(), 3u);

  // Made without a parent, so the test owns the menu and frees it.
  std::unique_ptr<QMenu> menu(before[2]->contextMenu(nullptr));
  QAction* ellipse = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() != "Change Cut Type") continue;
    for (QAction* kind : action->menu()->actions()) {
      if (kind->text() == "Ellipse") ellipse = kind;
    }
  }
  ASSERT_TRUE(ellipse);
  // Runs the menu's action without showing the menu. The row was not the selected one, so its
  // layer has to be chosen before the kind is changed, or the change would land on the first
  // layer.
  ellipse->trigger();
  EXPECT_EQ(state->selectedCutLayerID(), second.id) << "the row's layer is chosen first";
  EXPECT_EQ(layer(1).kind, Kind::ellipse);
  EXPECT_EQ(layer(1).path, CutPath::unitEllipse());
  EXPECT_EQ(layer(0), first);
  EXPECT_EQ(undo.undoActionName(), "Reset to Ellipse");

  QApplication::processEvents();
  // Same widgets in the same order, now showing new content: the row has been updated in place.
  EXPECT_EQ(section.rowWidgets(), before);
  EXPECT_TRUE(before[2]->content().selected);
  EXPECT_EQ(before[2]->subtitle(), "Ellipse - 4 pts");
}

// Both sections in a plain window for a selected placement being path-edited; the picture is
// saved where GLIMRA_CUT_PATH_SCREENSHOT says, for a person to look at.
TEST_F(SectionFixture, BothSectionsShowASelectedPlacementBeingEdited) {
  StickerCutLayer svg = makeLayer("Cut 1", twoSquares(), Kind::svg);
  svg.perfCut = true;
  svg.cutMarginMM = 1.5;
  const StickerCutLayer rect = makeLayer("Cut 2", CutPath::unitRectangle(), Kind::rectangle);
  setUpSticker({svg, rect});
  select();
  // Editing starts before the sections exist, so the first context they get must already show it,
  // with no change to react to.
  state->beginPathEditing(stickerID, placementID);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // The window is their parent and deletes them when it goes out of scope.
  auto* layers = new LayersSection(edit(), &window);
  auto* cutPath = new CutPathSection(edit(), &window);
  followState(*state, *layers);
  followState(*state, *cutPath);
  layout->addWidget(layers);
  layout->addWidget(cutPath);
  layout->addStretch(1);
  window.resize(300, 760);
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(cutPath->pathToolsRow()->isVisible());
  EXPECT_TRUE(cutPath->outlineRow()->isVisible());
  EXPECT_TRUE(cutPath->peelTabNote()->isVisible()) << "two shapes cannot carry a tab";
  EXPECT_EQ(layers->rowWidgets().size(), 3u);
  // Without the variable nothing is saved and the test stands on its checks alone.
  if (const QByteArray path = qgetenv("GLIMRA_CUT_PATH_SCREENSHOT"); !path.isEmpty()) {
    window.grab().save(QString::fromLocal8Bit(path));
  }
}

// The cut's pickers are edits a keyboard reaches: Tab stops on each with its ring, the arrows
// move the ring without editing, Space or Return chooses, and the choice is an undo step.
TEST_F(SectionFixture, ThePickersAreReachedAndChosenFromTheKeyboard) {
  StickerCutLayer perforated =
      makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8), StickerCutLayer::Kind::svg);
  perforated.perfCut = true;
  setUpSticker({perforated});
  select();
  const auto view = showInspector();
  CutPathSection* section = view->placementPanel()->cutPathSection();
  GlimSegmentRow* pathType = section->pathTypePicker()->segments();
  GlimSegmentRow* cut = section->cutPicker()->segments();
  pathType->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(pathType->hasFocus());
  // The walk starts at the path type and must come by the cut kind within its 12 steps.
  const TabWalk walk = walkTabStops(*pathType, 12);
  EXPECT_TRUE(walk.unseen.isEmpty()) << walk.unseen.join(", ").toStdString();
  EXPECT_TRUE(walk.stops.contains(cut)) << "Tab goes on from the path type to the cut kind";

  cut->setFocus(Qt::TabFocusReason);
  // Moves the ring off the perforated choice. The turn processed next gives an edit time to
  // arrive, so the layer's unchanged state means that none was made.
  QTest::keyClick(cut, Qt::Key_Left);
  QApplication::processEvents();
  EXPECT_TRUE(layer(0).perfCut) << "the arrows only move the ring";
  QTest::keyClick(cut, Qt::Key_Space);
  // The cut picker applies its choice on the next turn, so the layer is read after it.
  QApplication::processEvents();
  EXPECT_FALSE(layer(0).perfCut);
  alerts.alertAnswers = {{}};  // perforation back on asks about the knife's pressure, as ever
  undo.undo();
  EXPECT_TRUE(layer(0).perfCut);

  pathType->setFocus(Qt::TabFocusReason);
  // Starts from the SVG choice and moves one to the right, to the rectangle; this time Return does
  // the choosing where Space did before.
  QTest::keyClick(pathType, Qt::Key_Right);
  QTest::keyClick(pathType, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(layer(0).kind, StickerCutLayer::Kind::rectangle);
  undo.undo();
  EXPECT_EQ(layer(0).kind, StickerCutLayer::Kind::svg);
}

// The layer rows, made when a sticker is shown, stand in the Tab order where they stand on the
// pane: after the sticker list's buttons, before the path type, and a row added later too.
TEST_F(SectionFixture, TabReachesTheLayerRowsWhereTheyStand) {
  setUpSticker({makeLayer("Cut 1", squareAt(0.1, 0.1, 0.8), StickerCutLayer::Kind::svg)});
  select();
  const auto view = showInspector();
  SinglePlacementPanel* panel = view->placementPanel();
  // Follows Qt's focus chain, which is a ring, until it comes back to the view. Widgets that are
  // hidden or do not take Tab are in the chain too and have to be left out.
  const auto tabStops = [&view] {
    std::vector<QWidget*> stops;
    for (QWidget* widget = view->nextInFocusChain(); widget != view.get();
         widget = widget->nextInFocusChain()) {
      if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible()) stops.push_back(widget);
    }
    return stops;
  };
  // A widget that is not among the stops gets the index past the end, so a row that Tab cannot
  // reach fails the check against the path type.
  const auto indexOf = [](const std::vector<QWidget*>& stops, const QWidget* widget) {
    return std::find(stops.begin(), stops.end(), widget) - stops.begin();
  };
  // The second pass adds a layer to the pane already on show, as a widget made late joins the
  // focus chain at its end unless it is moved into place.
  for (const bool added : {false, true}) {
    SCOPED_TRACE(added ? "a layer added" : "as shown");
    if (added) {
      state->updateLibrary([](std::vector<StickerGroup>& groups) {
        groups[0].stickers[0].cutLayers.push_back(
            makeLayer("Cut 2", squareAt(0.2, 0.2, 0.5), StickerCutLayer::Kind::rectangle));
      });
      // The pane refreshes on the next turn, and a new row shows on the one after.
      QApplication::processEvents();
      QApplication::processEvents();
    }
    // Fetched on each pass, since the added layer brings a new row widget.
    const std::vector<LayerRow*> rows = panel->layersSection()->rowWidgets();
    ASSERT_EQ(rows.size(), added ? 3u : 2u);
    const std::vector<QWidget*> stops = tabStops();
    const auto pathType = indexOf(stops, panel->cutPathSection()->pathTypePicker()->segments());
    const auto list = indexOf(stops, panel->itemsView()->list()->list());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto row = indexOf(stops, rows[i]);
      EXPECT_GT(row, list) << i;
      EXPECT_LT(row, pathType) << i;
      // Neighbouring rows must be neighbouring stops, with nothing else between them; being
      // somewhere between the list and the path type is not enough.
      if (i > 0) EXPECT_EQ(row, indexOf(stops, rows[i - 1]) + 1) << i;
    }
  }
}

}  // namespace
}  // namespace glimra::testing

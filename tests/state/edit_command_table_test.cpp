/*
 * Runs the editing commands of the app state on a small scene of three placements and checks the
 * undo step each one leaves. A table pairs a setup, a command, its step name and the selection
 * expected afterwards; one loop takes each row through run, undo, redo and undo again on a fresh
 * scene. Two more tests cover the other side: selecting, and commands with nothing to do, must
 * leave both the undo stack and the modified flag alone. The scene starts with p2 selected and p1,
 * p2, p3 stacked from bottom to top, which many cases depend on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "state_edit_fixture.h"

namespace glimra {
namespace {

using testing::StateEditScene;

// What each command leaves selected.
enum class Selected { unchanged, nothing, theNewPlacement, onlyOneNewPlacement, p1AndP2 };

// One row of the table. The functions take the scene as an argument and hold none of their own, so
// a row can be built before the scene it runs on exists.
struct CommandCase {
  const char* name;
  std::function<void(StateEditScene&)> prepare;  // before the command, outside the undo step
  std::function<void(StateEditScene&)> run;
  // Expected as the undo name after the run and after a redo, and as the redo name after an undo.
  QString actionName;
  Selected selected;
};

std::vector<CommandCase> commandCases() {
  const auto none = [](StateEditScene&) {};
  // Captured by copy below, because the lambda runs after this function has returned.
  const Uuid p4 = Uuid::random();
  return {
      {"add", none,
       [p4](StateEditScene& s) {
         s.state->addPlacement(s.makePlacement(p4, {50, 50}), &s.undo);
       },
       "Place Sticker", Selected::theNewPlacement},
      {"remove", none, [](StateEditScene& s) { s.state->removePlacement(s.p2, &s.undo); },
       "Delete Sticker", Selected::nothing},
      {"move", none,
       [](StateEditScene& s) {
         s.state->movePlacement(s.p1, {5, 6}, &s.undo);
       },
       "Move Sticker", Selected::unchanged},
      {"set size", none,
       [](StateEditScene& s) {
         s.state->setPlacementSize(s.p1, {10, 20}, &s.undo);
       },
       "Resize Sticker", Selected::unchanged},
      {"resize", none,
       [](StateEditScene& s) {
         s.state->resizePlacement(s.p1, {10, 20}, {1, 2}, &s.undo);
       },
       "Resize Sticker", Selected::unchanged},
      {"rotate", none, [](StateEditScene& s) { s.state->rotatePlacement(s.p1, 1.5, &s.undo); },
       "Rotate Sticker", Selected::unchanged},
      {"reposition image", none,
       [](StateEditScene& s) {
         s.state->repositionImage(s.p1, {0.1, 0.2}, &s.undo);
       },
       "Reposition Image", Selected::unchanged},
      {"scale image", none, [](StateEditScene& s) { s.state->scaleImage(s.p1, 2, &s.undo); },
       "Scale Image", Selected::unchanged},
      {"reset image scale",
       [](StateEditScene& s) {
         // Without this the reset would find scale 1 and register nothing, as the no-op test
         // shows. The null undo manager keeps the setup out of s.undo, so the step found later is
         // the command's own.
         s.state->scaleImage(s.p1, 3, nullptr);
         s.state->repositionImage(s.p1, {0.5, 0}, nullptr);
       },
       [](StateEditScene& s) { s.state->resetImageScale(s.p1, &s.undo); }, "Scale Image",
       Selected::unchanged},
      {"reset aspect ratio",
       [](StateEditScene& s) {
         s.state->setPlacementSize(s.p1, {100, 100}, nullptr);
       },
       [](StateEditScene& s) { s.state->resetAspectRatio(s.p1, &s.undo); }, "Reset Aspect Ratio",
       Selected::unchanged},
      {"peel tab", none,
       [](StateEditScene& s) { s.state->setPeelTab(s.p1, PeelTab{}, s.layerID, &s.undo); },
       "Peel Tab", Selected::unchanged},
      {"align to sheet", none,
       [](StateEditScene& s) { s.state->alignToSheet(s.p1, AppState::AlignEdge::right, &s.undo); },
       "Align to Sheet", Selected::unchanged},
      {"delete selection", none,
       [](StateEditScene& s) { s.state->deleteSelectedPlacements(&s.undo); }, "Delete 1 Sticker",
       Selected::nothing},
      {"duplicate selection", none,
       [](StateEditScene& s) { s.state->duplicateSelectedPlacements(&s.undo); },
       "Duplicate Sticker", Selected::onlyOneNewPlacement},
      {"move forward", none, [](StateEditScene& s) { s.state->moveForward(&s.undo); },
       "Move Forward", Selected::unchanged},
      {"move backward", none, [](StateEditScene& s) { s.state->moveBackward(&s.undo); },
       "Move Backward", Selected::unchanged},
      {"align selection",
       [](StateEditScene& s) {
         // Aligning needs at least two selected; with the scene's single p2 it would register
         // nothing.
         s.state->setSelection({s.p1, s.p2});
       },
       [](StateEditScene& s) { s.state->alignSelection(AppState::AlignEdge::left, &s.undo); },
       "Align", Selected::p1AndP2},
      {"reorder", none, [](StateEditScene& s) { s.state->reorderPlacements({0}, 3, &s.undo); },
       "Reorder Stickers", Selected::unchanged},
      {"crop to cut line", none,
       [](StateEditScene& s) { s.state->setCropToCutLine(true, s.stickerID, &s.undo); },
       "Crop to Cut Line", Selected::unchanged},
      {"hide placement", none,
       [](StateEditScene& s) { s.state->setPlacementVisible(s.p1, false, &s.undo); },
       "Hide Placement", Selected::unchanged},
      {"show placement",
       [](StateEditScene& s) { s.state->setPlacementVisible(s.p1, false, nullptr); },
       [](StateEditScene& s) { s.state->setPlacementVisible(s.p1, true, &s.undo); },
       "Show Placement", Selected::unchanged},
      {"delete one placement", none,
       [](StateEditScene& s) { s.state->deletePlacement(s.p2, &s.undo); }, "Delete Placement",
       Selected::nothing},
      {"single outline off",
       [](StateEditScene& s) {
         // Turns the merged outline on first, since switching it off when it is already off
         // registers nothing. The edit goes by position while the command goes by ID, so the first
         // sticker and its first cut layer have to be the ones s.stickerID and s.layerID name.
         s.state->updateLibrary([](std::vector<StickerGroup>& library) {
           auto& layer = library[0].stickers[0].cutLayers[0];
           layer.mergeSingleOutline = true;
           layer.mergedOutlinePath = CutPath::unitRectangle();
         });
       },
       [](StateEditScene& s) { s.state->setSingleOutline(false, s.stickerID, s.layerID, &s.undo); },
       "Single Outline", Selected::unchanged},
  };
}

// Sorts its own copy, leaving the caller's list as it was. Used for the comparisons after an undo,
// which therefore do not depend on the order of the list; after a redo the lists are compared
// unsorted, order included.
std::vector<Placement> sortedByID(std::vector<Placement> placements) {
  std::sort(placements.begin(), placements.end(),
            [](const Placement& a, const Placement& b) { return a.id < b.id; });
  return placements;
}

// Each row gets its own scene and undo stack, so no row sees another's changes. A failed ASSERT
// leaves the test function and with it the rows still to come, while a failed EXPECT lets the loop
// go on; SCOPED_TRACE adds the row's name to either message.
TEST(EditCommandTable, EveryCommandNamesItsStepSelectsUndoesAndRedoes) {
  for (const auto& c : commandCases()) {
    SCOPED_TRACE(c.name);
    StateEditScene s;
    c.prepare(s);
    // The setup may have marked the document modified; clearing that here makes the check after
    // the run speak for the command alone.
    s.state->setDocumentModified(false);
    const auto placementsBefore = s.state->placements();
    const auto libraryBefore = s.state->library();
    const auto selectionBefore = s.state->selection();

    c.run(s);
    EXPECT_TRUE(s.state->documentModified());
    ASSERT_TRUE(s.undo.canUndo());
    EXPECT_EQ(s.undo.undoActionName().toStdString(), c.actionName.toStdString());
    const auto placementsAfter = s.state->placements();
    // A change in either the placements or the library is enough, since some commands edit one and
    // some the other.
    EXPECT_FALSE(placementsAfter == placementsBefore && s.state->library() == libraryBefore)
        << "the command changed nothing";

    const auto& selection = s.state->selection();
    switch (c.selected) {
      case Selected::unchanged:
        EXPECT_EQ(selection, selectionBefore);
        break;
      case Selected::nothing:
        EXPECT_TRUE(selection.empty());
        break;
      case Selected::theNewPlacement:
        EXPECT_EQ(selection, std::set<Uuid>{placementsAfter.back().id});
        break;
      case Selected::onlyOneNewPlacement:
        // The duplicate's ID is not known in advance, so it is recognised by elimination: exactly
        // one is selected, and its ID is none of those present before.
        ASSERT_EQ(selection.size(), 1u);
        EXPECT_FALSE(std::any_of(placementsBefore.begin(), placementsBefore.end(),
                                 [&](const Placement& p) { return selection.contains(p.id); }));
        break;
      case Selected::p1AndP2:
        EXPECT_EQ(selection, (std::set<Uuid>{s.p1, s.p2}));
        break;
    }

    s.undo.undo();
    EXPECT_EQ(sortedByID(s.state->placements()), sortedByID(placementsBefore));
    EXPECT_EQ(s.state->library(), libraryBefore);
    ASSERT_TRUE(s.undo.canRedo()) << "every undo step can be redone";
    EXPECT_EQ(s.undo.redoActionName().toStdString(), c.actionName.toStdString())
        << "Redo reads as the action undone";
    const auto selectionAfter = s.state->selection();
    s.undo.redo();
    EXPECT_EQ(s.state->placements(), placementsAfter) << "redo repeats the command";
    ASSERT_TRUE(s.undo.canUndo()) << "a redone step can be undone again";
    EXPECT_EQ(s.undo.undoActionName().toStdString(), c.actionName.toStdString());
    // A second undo shows that the redo registered a working step and not just a name.
    s.undo.undo();
    EXPECT_EQ(sortedByID(s.state->placements()), sortedByID(placementsBefore));
    EXPECT_EQ(s.state->library(), libraryBefore);
    EXPECT_TRUE(s.undo.canRedo());
  }
}

// Selecting is never an undo step and never modifies the document.
TEST(EditCommandTable, SelectingRegistersNothing) {
  StateEditScene s;
  // Selected so that the click on a placement below can be seen to clear it.
  s.state->setSelectedLibraryStickerID(s.stickerID);
  // False is a plain click, true one that toggles a placement within the selection. p2 is the only
  // one selected at the start, so a plain click on it empties the selection.
  s.state->selectPlacement(s.p2, false);
  EXPECT_TRUE(s.state->selection().empty()) << "a plain click on the only selected one";
  EXPECT_FALSE(s.state->selectedLibraryStickerID());
  s.state->selectPlacement(s.p1, false);
  s.state->selectPlacement(s.p3, true);
  EXPECT_EQ(s.state->selection(), (std::set<Uuid>{s.p1, s.p3}));
  // Here p1 is one of two selected, so the plain click narrows the selection to it instead of
  // clearing it.
  s.state->selectPlacement(s.p1, false);
  EXPECT_EQ(s.state->selection(), std::set<Uuid>{s.p1}) << "a plain click in a multiple selection";
  s.state->selectPlacement(s.p1, true);
  EXPECT_TRUE(s.state->selection().empty());
  s.state->selectAllPlacements();
  EXPECT_EQ(s.state->selection(), (std::set<Uuid>{s.p1, s.p2, s.p3}));
  EXPECT_FALSE(s.undo.canUndo());
  EXPECT_FALSE(s.state->documentModified());
}

// Commands that find nothing to do register nothing and leave the document unmodified.
TEST(EditCommandTable, NoOpsRegisterNothing) {
  const std::vector<std::pair<const char*, std::function<void(StateEditScene&)>>> noOps = {
      {"missing placement",
       [](StateEditScene& s) { s.state->movePlacement(Uuid::random(), {}, &s.undo); }},
      {"same offset",
       [](StateEditScene& s) {
         s.state->repositionImage(s.p1, {0, 0}, &s.undo);
       }},
      {"same scale", [](StateEditScene& s) { s.state->scaleImage(s.p1, 1, &s.undo); }},
      {"scale of a missing placement",
       [](StateEditScene& s) { s.state->scaleImage(Uuid::random(), 0.01, &s.undo); }},
      {"reset unscaled image", [](StateEditScene& s) { s.state->resetImageScale(s.p1, &s.undo); }},
      {"absent tab, layer given",
       [](StateEditScene& s) { s.state->setPeelTab(s.p1, std::nullopt, s.layerID, &s.undo); }},
      {"forward on top",
       [](StateEditScene& s) {
         // The scene's own selection, p2, has a neighbour above and below and would move, so the
         // top one is selected instead.
         s.state->setSelection({s.p3});
         s.state->moveForward(&s.undo);
       }},
      {"backward at bottom",
       [](StateEditScene& s) {
         s.state->setSelection({s.p1});
         s.state->moveBackward(&s.undo);
       }},
      {"forward with two selected",
       [](StateEditScene& s) {
         s.state->setSelection({s.p1, s.p2});
         s.state->moveForward(&s.undo);
       }},
      {"align one",
       [](StateEditScene& s) { s.state->alignSelection(AppState::AlignEdge::top, &s.undo); }},
      {"duplicate nothing",
       [](StateEditScene& s) {
         // An ID that no placement has: the selection is not empty, yet there is nothing to copy.
         s.state->setSelection({Uuid::random()});
         s.state->duplicateSelectedPlacements(&s.undo);
       }},
      {"delete stale selection",
       [](StateEditScene& s) {
         s.state->setSelection({Uuid::random()});
         s.state->deleteSelectedPlacements(&s.undo);
         EXPECT_TRUE(s.state->selection().empty());
       }},
      {"add while locked",
       [](StateEditScene& s) {
         // Locking is part of the setup and must not count as a change, or the final check for an
         // unmodified document would fail whatever addPlacement does.
         s.state->suppressDirty = true;
         s.state->setLayoutLocked(true);
         s.state->suppressDirty = false;
         s.state->addPlacement(s.makePlacement(Uuid::random(), {}), &s.undo);
         EXPECT_EQ(s.state->placements().size(), 3u);
       }},
      {"crop unchanged",
       [](StateEditScene& s) { s.state->setCropToCutLine(false, s.stickerID, &s.undo); }},
      {"visible unchanged",
       [](StateEditScene& s) { s.state->setPlacementVisible(s.p1, true, &s.undo); }},
      {"single outline already off",
       [](StateEditScene& s) {
         s.state->setSingleOutline(false, s.stickerID, s.layerID, &s.undo);
       }},
  };
  for (const auto& [name, run] : noOps) {
    SCOPED_TRACE(name);
    StateEditScene s;
    run(s);
    EXPECT_FALSE(s.undo.canUndo());
    EXPECT_FALSE(s.state->documentModified());
  }
}

}  // namespace
}  // namespace glimra

/*
 * Pins down how a cut path is edited on the canvas, from what a pointer position hits to what a
 * whole gesture leaves behind. The hit tests build a placement and a path by hand and query them
 * directly, with no canvas state. The gesture tests put the same diamond into a canvas state,
 * replay press, move and release through the editor, and read back the path, the node selection,
 * the undo stack and the modified mark. Both use one mapping: unrotated at (100, 100) with size
 * 100, a sheet coordinate p is (p − 50) / 100 in the path, so 10 sheet points are 0.1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "canvas_state_fixture.h"
#include "platform/undo_manager.h"
#include "ui/canvas/canvas_interaction.h"
#include "ui/canvas/cut_path_editor_gestures.h"
#include "ui/canvas/cut_path_editor_hits.h"

namespace glimra {
namespace {

using Interaction = CanvasInteraction;
using Handle = Interaction::ResizeHandle;
using Target = std::optional<Interaction::PathDragTarget>;

// A diamond in the sticker box: its nodes lie away from its bounding box's corners. Placed at
// (100, 100) with size 100 × 100 they sit at (100, 70), (130, 100), (100, 130), (70, 100);
// the box runs from 64 to 136 on both axes, its knob at (100, 38).
CutPath diamond() {
  return CutPath{{Subpath::fromPoints({{0.5, 0.2}, {0.8, 0.5}, {0.5, 0.8}, {0.2, 0.5}}, true)}};
}

// The diamond with handles on its top node, 8 sheet points either side of it.
CutPath diamondWithHandles() {
  CutPath path = diamond();
  path.subpaths[0].nodes[0].inHandle = Point{0.42, 0.2};
  path.subpaths[0].nodes[0].outHandle = Point{0.58, 0.2};
  return path;
}

// The position is the centre of the box and the rotation is in radians, so an unrotated path's (0,
// 0) lies at position − size / 2.
Placement placementAt(Point position, Size size, double rotation = 0) {
  Placement placement;
  placement.position = position;
  placement.size = size;
  placement.rotation = rotation;
  return placement;
}

// A NodeID holds the subpath's index, then the node's, in the order diamond() lists its points.
// The names fit only until a node is added or removed before them: after an insertion behind the
// top node, `right` means the new point.
const NodeID top{0, 0}, right{0, 1}, bottom{0, 2}, left{0, 3};

::testing::AssertionResult near(std::optional<Point> a, Point b) {
  // A missing point fails here instead of being dereferenced, and the tolerance of 1e-9 absorbs
  // the rounding between sheet points and path fractions.
  if (a && std::abs(a->x - b.x) < 1e-9 && std::abs(a->y - b.y) < 1e-9) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << (a ? "(" + std::to_string(a->x) + ", " + std::to_string(a->y) + ")" : "nothing")
         << " is not (" << b.x << ", " << b.y << ")";
}

// Each row puts the pointer at a measured distance to pin both order and reach. At zoom 1 the
// anchor of a selected node wins from 5 points away although its handle is only 3 away; at 6
// points the handle takes over. With no handle in play the anchor still catches at 8.5 points and
// no longer at 10.
TEST(CutPathEditorHits, PressTargetsInOrderOfPrecedence) {
  const Placement placement = placementAt({100, 100}, {100, 100});
  const CutPath path = diamondWithHandles();
  struct Case {
    const char* what;
    Point at;
    std::set<NodeID> selected;
    double zoom;
    Target expected;
  };
  // The box centre row is 10 points off (100, 100), with legs of 8 and 6. The last two rows share
  // a point about 10.2 from the top node, so only the zoom decides between a miss and a hit.
  const Case cases[] = {
      {"rotate knob", {100, 40}, {}, 1, Interaction::BBoxRotateTarget{}},
      {"box centre", {108, 106}, {}, 1, Interaction::BBoxMoveTarget{}},
      {"top-left corner", {66, 66}, {}, 1, Interaction::BBoxScaleTarget{Handle::topLeft}},
      {"bottom-right corner", {136, 144}, {}, 1, Interaction::BBoxScaleTarget{Handle::bottomRight}},
      {"anchor first, 5 from it and 3 from a handle",
       {105, 70},
       {top},
       1,
       Interaction::NodeTarget{top}},
      {"handle of the selected node, 6 from the anchor",
       {106, 70},
       {top},
       1,
       Interaction::OutHandleTarget{top}},
      {"in handle", {92, 72}, {top}, 1, Interaction::InHandleTarget{top}},
      {"handles only of a single selection",
       {106, 70},
       {top, right},
       1,
       Interaction::NodeTarget{top}},
      {"loose anchor reach", {100, 78.5}, {}, 1, Interaction::NodeTarget{top}},
      {"beyond every reach", {100, 80}, {}, 1, std::nullopt},
      {"out of reach at zoom 1", {90, 72}, {}, 1, std::nullopt},
      {"reach grows as the zoom shrinks", {90, 72}, {}, 0.5, Interaction::NodeTarget{top}},
  };
  for (const Case& c : cases) {
    const CutPathEditorHits hits{placement, path, c.zoom};
    EXPECT_EQ(hits.hitTest(c.at, c.selected), c.expected) << c.what;
  }
  // The reach grows as the zoom shrinks, so without a floor it would have no limit near zero.
  EXPECT_EQ((CutPathEditorHits{placement, path, 0.05}.bbox()),
            (CutPathEditorHits{placement, path, 0.1}.bbox()))
      << "the zoom counts as 0.1 at least";
}

// Nodes 0 and 2 both land on (100, 70), 2 points from the press, so distance cannot decide between
// them and the higher index does, for the press and for nearestNode alike.
TEST(CutPathEditorHits, CoincidentNodesAndFlatPaths) {
  const Placement placement = placementAt({100, 100}, {100, 100});
  CutPath twice = diamond();
  twice.subpaths[0].nodes[2].point = Point{0.5, 0.2};  // on the top node
  const CutPathEditorHits hits{placement, twice, 1};
  EXPECT_EQ(hits.hitTest({100, 72}, {}), Target(Interaction::NodeTarget{bottom}))
      << "the later node is on top";
  EXPECT_EQ(hits.nearestNode({100, 72}), bottom);

  // The open line runs from (60, 100) to (140, 100). Its middle is 40 points from either node, so
  // only a box centre could answer there.
  const CutPath flat{{Subpath::fromPoints({{0.1, 0.5}, {0.9, 0.5}}, false)}};
  const CutPathEditorHits onALine{placement, flat, 1};
  EXPECT_FALSE(onALine.bbox()) << "no box for nodes on one line";
  EXPECT_EQ(onALine.hitTest({100, 100}, {}), std::nullopt) << "so no box centre either";
  EXPECT_EQ(onALine.hitTest({60, 100}, {}), Target(Interaction::NodeTarget{NodeID{0, 0}}));
}

// A quarter turn carries an offset (x, y) from the centre to (−y, x). The knob's (0, −62) becomes
// (62, 0), at (162, 100), and the top node's (0, −30) becomes (30, 0), at (130, 100), where the
// right node sits when unrotated.
TEST(CutPathEditorHits, TheBoxTurnsWithThePlacement) {
  const Placement turned = placementAt({100, 100}, {100, 100}, std::numbers::pi / 2);
  const CutPath path = diamond();
  const CutPathEditorHits hits{turned, path, 1};
  EXPECT_EQ(hits.hitTest({162, 100}, {}), Target(Interaction::BBoxRotateTarget{}));
  EXPECT_EQ(hits.hitTest({130, 100}, {}), Target(Interaction::NodeTarget{top}));
}

TEST(CutPathEditorHits, InsertionNeedsASegmentWithinReachAwayFromNodes) {
  const Placement placement = placementAt({100, 100}, {100, 100});
  const CutPath path = diamond();
  const CutPathEditorHits hits{placement, path, 1};
  // Off the middle of the segment from the top node to the right one, outwards.
  const auto off = [](double distance) {
    // The outward normal of that segment is (1, −1) / √2, so each axis moves by distance / √2 from
    // the middle at (115, 85).
    const double d = distance / std::sqrt(2.0);
    return Point{115 + d, 85 - d};
  };
  const auto inserted = hits.insertionAt(off(9.5));
  ASSERT_TRUE(inserted);
  EXPECT_EQ(inserted->segment, top);
  EXPECT_NEAR(inserted->t, 0.5, 1e-9);
  EXPECT_FALSE(hits.insertionAt(off(10)));
  // This point lies on the segment itself but only about 4.2 from the top node, where a press
  // should take the node and not add another beside it.
  EXPECT_FALSE(hits.insertionAt({103, 73})) << "too near a node";
  // (84, 84) is about 1.4 off the line from (70, 100) to (100, 70). A segment is named by the node
  // it starts from, hence `left`.
  const auto closing = hits.insertionAt({84, 84});
  ASSERT_TRUE(closing);
  EXPECT_EQ(closing->segment, left) << "the closing segment runs from the last node to the first";

  const CutPath withHandles = diamondWithHandles();
  const CutPathEditorHits nearHandles{placement, withHandles, 1};
  // The point is 5 from the out handle at (108, 70) and over 12 from the top node, so it is the
  // handle that blocks the insertion, even with nothing selected.
  EXPECT_FALSE(nearHandles.insertionAt({112, 73})) << "too near a handle";
}

TEST(CutPathEditorHits, InsertionOnACurveFindsTheParameterOfTheNearestPoint) {
  const Placement placement = placementAt({100, 100}, {100, 100});
  CutPath path = diamond();
  auto& nodes = path.subpaths[0].nodes;
  nodes[0].outHandle = Point{0.6, 0.2};
  nodes[1].inHandle = Point{0.8, 0.4};
  const auto at = [&](double t) {
    // The handles (0.6, 0.2) and (0.8, 0.4) in sheet points, as the control points of a cubic
    // Bézier curve written out here independently of the code under test.
    const Point a{100, 70}, c1{110, 70}, c2{130, 90}, b{130, 100};
    const double m = 1 - t;
    return a * (m * m * m) + c1 * (3 * m * m * t) + c2 * (3 * m * t * t) + b * (t * t * t);
  };
  const CutPathEditorHits hits{placement, path, 1};
  // The parameters stay near the middle so that no node or handle blocks the insertion. The result
  // may be off by 1/32, so the search need not be exact.
  for (const double t : {0.4, 0.5, 0.55}) {
    const auto inserted = hits.insertionAt(at(t));
    ASSERT_TRUE(inserted) << t;
    EXPECT_EQ(inserted->segment, top);
    EXPECT_NEAR(inserted->t, t, 1.0 / 32) << t;
  }
}

// Deleting from the diamond leaves three nodes and is offered; deleting from a triangle would
// leave two, so its menu has the toggle alone.
TEST(CutPathNodeMenu, OffersTheToggleAndDeleteWhileThreeNodesRemain) {
  using Action = CutPathNodeMenuItem::Action;
  const CutPath corners = diamond();
  EXPECT_EQ(cutPathNodeMenuItems(corners, top),
            (std::vector<CutPathNodeMenuItem>{
                {Action::toggleSmooth, "Make Smooth", "circle"},
                {Action::deletePoint, "Delete Point", "minus.circle", true}}));
  const CutPath triangle{{Subpath::fromPoints({{0.5, 0.2}, {0.8, 0.8}, {0.2, 0.8}}, true)}};
  CutPath smoothTriangle = triangle;
  // One handle is enough for a node to count as smooth, which turns the toggle's title round.
  smoothTriangle.subpaths[0].nodes[0].outHandle = Point{0.6, 0.2};
  EXPECT_EQ(cutPathNodeMenuItems(smoothTriangle, top),
            (std::vector<CutPathNodeMenuItem>{{Action::toggleSmooth, "Make Corner", "square"}}));
  // An index past the last node gives an empty menu, not a failure.
  EXPECT_TRUE(cutPathNodeMenuItems(triangle, NodeID{0, 7}).empty());
}

// A sticker in path editing, placed at (100, 100) with size 100 × 100, as the editor sees it.
struct CutPathEditorFixture : testing::CanvasStateFixture {
  UndoManager undo;
  // Declared before the editor, whose initialiser takes it: members are constructed in the order
  // of declaration.
  CanvasInteraction interaction;
  CutPathEditorGestures editor{state, interaction};
  Uuid sticker;
  Uuid placed;

  void edit(const CutPath& path) {
    sticker = addSticker(std::nullopt, {testing::cutLayer(path)});
    placed = place(sticker, {100, 100}, {100, 100});
    state.beginPathEditing(sticker, placed);
    // Adding and placing the sticker may have marked the document, so the mark is cleared last and
    // a test sees only what its own gesture sets.
    state.setDocumentModified(false);
  }

  // Reads the path afresh from the state on each call and dereferences without a check, so edit()
  // has to come first and the sticker must still have a cut path.
  CutPath path() const { return *state.activeCutPath(*state.sticker(sticker)); }
  Point nodeAt(NodeID id) const { return path().node(id)->point; }

  // Sends the first point twice, as the press and as a move without distance, and the last one
  // twice, as a move and as the release. The list must not be empty, since front() and back() are
  // read unchecked.
  void drag(std::vector<Point> points, CutPathEditorGestures::Keys keys = {}) {
    editor.pressed(points.front(), 1, keys);
    for (const Point& p : points) editor.changed(p, 1, keys);
    editor.ended(points.back(), 1, keys, &undo);
  }
  void click(Point at, CutPathEditorGestures::Keys keys = {}) { drag({at}, keys); }
};

// The node ends 10 points right and 10 down, which is 0.1 on each axis. The stop at (135, 100)
// must not become a step of its own, so a single undo has to restore the diamond and empty the
// stack.
TEST_F(CutPathEditorFixture, ANodeDragIsOneEditPathStepAndOneModifiedMark) {
  edit(diamond());
  drag({{130, 100}, {135, 100}, {140, 110}});
  EXPECT_TRUE(near(nodeAt(right), {0.9, 0.6}));
  EXPECT_EQ(state.editSession().selectedCutPathNodeIndices(), std::set<NodeID>{right});
  EXPECT_TRUE(state.documentModified());
  EXPECT_EQ(undo.undoActionName(), "Edit Path");
  undo.undo();
  EXPECT_EQ(path(), diamond());
  EXPECT_FALSE(undo.canUndo()) << "one step";
  EXPECT_FALSE(interaction.fields().pathDragTarget) << "the drag is wound up";
}

TEST_F(CutPathEditorFixture, ADragThatEndsWhereItBeganLeavesNoStepAndNoMark) {
  edit(diamond());
  drag({{130, 100}, {150, 100}, {130, 100}});
  EXPECT_EQ(path(), diamond());
  EXPECT_FALSE(undo.canUndo());
  EXPECT_FALSE(state.documentModified());

  drag({{100, 100}, {120, 100}, {100, 100}});  // the box moved away and back
  EXPECT_FALSE(undo.canUndo());
  EXPECT_FALSE(state.documentModified());
}

// The drag starts on the unselected right node with Shift held, so that node joins the other two
// before the group moves by (10, −10), or (0.1, −0.1) in the path. Only the left node stays put.
TEST_F(CutPathEditorFixture, ShiftExtendsTheSelectionAndTheGroupMovesTogether) {
  CutPath path0 = diamond();
  path0.subpaths[0].nodes[2].inHandle = Point{0.6, 0.8};
  edit(path0);
  click({100, 70});
  click({100, 130}, {.shift = true});
  EXPECT_EQ(state.editSession().selectedCutPathNodeIndices(), (std::set<NodeID>{top, bottom}));
  drag({{130, 100}, {140, 90}}, {.shift = true});
  EXPECT_EQ(state.editSession().selectedCutPathNodeIndices(),
            (std::set<NodeID>{top, right, bottom}));
  EXPECT_TRUE(near(nodeAt(top), {0.6, 0.1}));
  EXPECT_TRUE(near(nodeAt(right), {0.9, 0.4}));
  EXPECT_TRUE(near(nodeAt(bottom), {0.6, 0.7}));
  EXPECT_TRUE(near(path().node(bottom)->inHandle, {0.7, 0.7})) << "handles move with their node";
  EXPECT_TRUE(near(nodeAt(left), {0.2, 0.5}));

  // The right node now sits at (140, 90), so both clicks aim there: with Shift it leaves the
  // selection, without Shift it replaces it.
  click({140, 90}, {.shift = true});
  EXPECT_EQ(state.editSession().selectedCutPathNodeIndices(), (std::set<NodeID>{top, bottom}))
      << "Shift-click on a selected node takes it out";
  click({140, 90});
  EXPECT_EQ(state.editSession().selectedCutPathNodeIndices(), std::set<NodeID>{right});
}

// Handles can be grabbed only while their node is the single selected one, so the click has to
// come first. Mirroring goes through the node: (0.58, 0.1) about (0.5, 0.2) gives (0.42, 0.3).
TEST_F(CutPathEditorFixture, AHandleDragMirrorsTheOtherHandleUnlessAltIsHeld) {
  edit(diamondWithHandles());
  click({100, 70});
  drag({{108, 70}, {108, 60}});
  EXPECT_TRUE(near(path().node(top)->outHandle, {0.58, 0.1}));
  EXPECT_TRUE(near(path().node(top)->inHandle, {0.42, 0.3}));
  undo.undo();

  drag({{108, 70}, {108, 60}}, {.alt = true});
  EXPECT_TRUE(near(path().node(top)->outHandle, {0.58, 0.1}));
  EXPECT_TRUE(near(path().node(top)->inHandle, {0.42, 0.2})) << "Alt breaks the symmetry";
}

TEST_F(CutPathEditorFixture, AMarqueeSelectsWhileAShortDragIsAClick) {
  edit(diamond());
  click({100, 70});
  drag({{50, 50}, {52, 51}});  // under 4 points: a click on nothing
  EXPECT_TRUE(state.editSession().selectedCutPathNodeIndices().empty());
  EXPECT_FALSE(interaction.fields().pathMarqueeStart);

  // The rectangle up to (120, 110) holds the top node at (100, 70) and the left one at (70, 100),
  // but neither the right one at x = 130 nor the bottom one at y = 130.
  drag({{50, 50}, {80, 80}, {120, 110}});
  EXPECT_EQ(state.editSession().selectedCutPathNodeIndices(), (std::set<NodeID>{top, left}));
  // The press is about 11.2 from the box centre, just far enough to start a marquee and not a move
  // of the box.
  drag({{90, 95}, {140, 140}}, {.shift = true});
  EXPECT_EQ(state.editSession().selectedCutPathNodeIndices(),
            (std::set<NodeID>{top, right, bottom, left}));
  EXPECT_FALSE(undo.canUndo());
}

TEST_F(CutPathEditorFixture, AClickOnASegmentAddsAPointAndKeepsTheSelection) {
  edit(diamond());
  click({100, 70});
  // The click is 9.5 off the line, yet the new node lies on it, at (115, 85). It takes index 1 and
  // pushes the old right node to index 2; the selected top node comes before it and keeps its
  // index.
  click({115 + 9.5 / std::sqrt(2.0), 85 - 9.5 / std::sqrt(2.0)});
  EXPECT_EQ(path().nodeCount(), 5u);
  EXPECT_TRUE(near(nodeAt(right), {0.65, 0.35}));
  EXPECT_EQ(undo.undoActionName(), "Add Point");
  EXPECT_EQ(state.editSession().selectedCutPathNodeIndices(), std::set<NodeID>{top});

  click({20, 20});
  EXPECT_EQ(path().nodeCount(), 5u);
  EXPECT_TRUE(state.editSession().selectedCutPathNodeIndices().empty());
}

TEST_F(CutPathEditorFixture, TheBoxMovesScalesAndTurnsThePath) {
  edit(diamond());
  drag({{100, 100}, {110, 105}});
  EXPECT_TRUE(near(nodeAt(top), {0.6, 0.25}));
  undo.undo();

  // With the aspect ratio locked the two axes could not scale apart, which the next drag relies
  // on.
  state.setLockAspectRatio(false);
  // The pivot is (64, 64) and the box is 72 wide, so x scales by 144 / 72 = 2 and y by 1. The
  // right node goes from 66 to 132 off the pivot.
  drag({{136, 136}, {208, 136}});  // the bottom-right corner, twice as far from the top-left
  EXPECT_NEAR(nodeAt(right).x, (64 + 66 * 2 - 50) / 100.0, 1e-9) << "from the opposite corner";
  EXPECT_NEAR(nodeAt(bottom).y, 0.8, 1e-9) << "the other axis keeps its size";
  undo.undo();

  // Only 0.5 of the 72 points remain, a factor of about 0.007 that is raised to 0.05: 66 × 0.05 =
  // 3.3 from the pivot, or 0.173 in the path.
  drag({{136, 136}, {64.5, 64}});  // across the pivot: never mirrored, never below 0.05
  EXPECT_NEAR(nodeAt(right).x, (64 + 66 * 0.05 - 50) / 100, 1e-9);
  undo.undo();

  drag({{100, 38}, {162, 100}});  // the knob a quarter turn about the box centre
  EXPECT_NEAR(nodeAt(top).x, 0.8, 1e-9);
  EXPECT_NEAR(nodeAt(top).y, 0.5, 1e-9);
  EXPECT_EQ(undo.undoActionName(), "Edit Path");
}

// A press within reach of a node toggles that node and selects it; one that hits nothing ends path
// editing and clears the selection with it.
TEST_F(CutPathEditorFixture, ADoubleClickTogglesTheNodeOrLeavesEditing) {
  edit(diamond());
  editor.doubleClicked({101, 71}, 1, &undo);
  EXPECT_TRUE(path().node(top)->outHandle);
  EXPECT_EQ(state.editSession().selectedCutPathNodeIndices(), std::set<NodeID>{top});
  EXPECT_EQ(undo.undoActionName(), "Toggle Smooth");

  editor.doubleClicked({20, 20}, 1, &undo);
  EXPECT_FALSE(state.editSession().pathEditStickerID());
  EXPECT_TRUE(state.editSession().selectedCutPathNodeIndices().empty());
  EXPECT_FALSE(editor.isActive());
}

// hover() tells whether the hovered node changed, not whether there is one, and perform() acts on
// that remembered node without being given a position.
TEST_F(CutPathEditorFixture, TheMenuActsOnTheHoveredNode) {
  edit(diamond());
  EXPECT_TRUE(editor.menuItems().empty());
  EXPECT_TRUE(editor.hover(Point{131, 101}, 1));
  EXPECT_EQ(editor.hoveredNode(), right);
  EXPECT_FALSE(editor.hover(Point{130, 100}, 1)) << "the same node";
  editor.perform(CutPathNodeMenuItem::Action::deletePoint, &undo);
  EXPECT_EQ(path().nodeCount(), 3u);
  EXPECT_EQ(undo.undoActionName(), "Delete Point");
  // The old index now belongs to the former bottom node, so a hover kept after the deletion would
  // aim the menu at the wrong point.
  EXPECT_TRUE(editor.menuItems().empty()) << "the deleted node is no longer under the pointer";
}

}  // namespace
}  // namespace glimra

/*
 * Tests the inspector's panels for one and for several selected placements, together with the
 * number, geometry and list rules beneath them. The fixture joins a library, an undo manager and
 * an inspector view around one shared state; tests change that state or drive the widgets, let
 * events run, and then compare document, widgets and undo history. Events have to run between two
 * edits, because that closes the open undo group, and edits made without it would merge. Lengths
 * in the fields are inches, while placements are stored in points, 96 to the inch, with the
 * position at the centre.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/placement_cut_resolver.h"
#include "geometry/resolved_cuts_cache_store.h"
#include "inspector_fixture.h"
#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "ui/inspector/align_buttons.h"
#include "ui/inspector/compact_numeric_field.h"
#include "ui/inspector/image_controls.h"
#include "ui/inspector/inspector_section.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/multi_select_panel.h"
#include "ui/inspector/placement_items_view.h"
#include "ui/inspector/placement_layer_list_view.h"
#include "ui/inspector/placement_section_rules.h"
#include "ui/inspector/sheet_settings_panel.h"
#include "ui/inspector/single_placement_panel.h"
#include "ui/inspector/transform_controls.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_slider.h"
#include "ui/kit/themed_label.h"

namespace glimra::testing {
namespace {

using ID = InspectorSectionID;

// The view is declared last and so destroyed first, while the library, the undo manager and the
// inherited state that it was given still exist.
struct PlacementPanelTest : InspectorFixture {
  LibraryManager library;
  UndoManager undo;
  std::unique_ptr<InspectorView> view;

  PlacementPanelTest() { library.setState(&state); }

  // The new placement is expected at the end of the list, which is why the geometry is written to
  // the last element rather than looked up by id.
  Uuid placeAt(const Uuid& stickerID, Point position, Size size, double rotation = 0) {
    const Uuid id = place(stickerID);
    state.updatePlacements([&](std::vector<Placement>& list) {
      list.back().position = position;
      list.back().size = size;
      list.back().rotation = rotation;
    });
    return id;
  }

  // The reference points into the state's own list, so tests call this again after an edit instead
  // of keeping the result. An unknown id throws, which fails the test at the lookup.
  const Placement& placement(const Uuid& id) {
    for (const Placement& candidate : state.placements()) {
      if (candidate.id == id) return candidate;
    }
    throw std::logic_error("no placement");
  }

  void showInspector() {
    view = std::make_unique<InspectorView>(WindowContext{state, library, undo, immediateCuts});
    view->resize(320, 1400);
    view->show();
    settle();
  }

  // Lets the pane refresh and closes the undo manager's open group.
  static void settle() {
    // The second pass picks up work that the first one may have queued.
    QApplication::processEvents();
    QApplication::processEvents();
  }

  struct ListOfThree {
    Uuid a, b, c;
    PlacementLayerListView* list;
  };
  // Placements of stickers A, B and C, C on top, B selected, and the inspector's list of them.
  ListOfThree showListOfThree() {
    // The order of placing is the stacking order: C comes last and lies on top, so the list shows
    // C in row 0, B in row 1 and A in row 2. Sharing one position does no harm, as these tests
    // look at order only.
    const Uuid a = placeAt(addSticker("A"), {100, 100}, {50, 50});
    const Uuid b = placeAt(addSticker("B"), {100, 100}, {50, 50});
    const Uuid c = placeAt(addSticker("C"), {100, 100}, {50, 50});
    state.setSelection({b});
    showInspector();
    return {a, b, c, view->placementPanel()->itemsView()->list()->list()};
  }

  // Reads the rows from the list rules and not from the widget, so a reorder is checked in the
  // document itself.
  std::vector<QString> names() {
    std::vector<QString> list;
    for (const PlacementListRow& row : placementListRows(state)) list.push_back(row.name);
    return list;
  }

  // Gives the first sticker one cut layer around the middle half of its width.
  StickerCutLayer giveMiddleHalfLayer(double marginMM, double cornerRadiusMM) {
    StickerCutLayer layer;
    layer.id = Uuid::random();
    // Path coordinates are fractions of the placement's box: 0.25 to 0.75 on a placement 96 points
    // wide is an outline of 48 points before the margin is added.
    layer.path = CutPath{{Subpath::fromPoints({{0.25, 0}, {0.75, 0}, {0.75, 1}, {0.25, 1}}, true)}};
    layer.cutMarginMM = marginMM;
    layer.cornerRadiusMM = cornerRadiusMM;
    state.updateLibrary([&](std::vector<StickerGroup>& groups) {
      // Replaces the layers of the first sticker in the first group, so a sticker has to be added
      // before this is called.
      groups.front().stickers.front().cutLayers = {layer};
    });
    return layer;
  }

  // Selecting the old text first makes the typed text replace it, and Return commits it. Settling
  // at the end closes the undo group, so two calls in a row give two steps.
  void type(CompactNumericField* field, const QString& text) {
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    settle();
  }
};

TEST(PlacementSectionRulesTest, SectionsFollowStickerMediaAndLock) {
  struct Case {
    PlacementSectionRules rules;
    std::vector<ID> shown;
  };
  // Layers and cut path need a known sticker, a media that cuts and an unlocked layout at the same
  // time. The image section needs just the sticker, and the remaining ones appear in all four
  // cases.
  const std::vector<Case> cases{
      {{true, true, false},
       {ID::stickers, ID::layers, ID::cutPath, ID::alignToCanvas, ID::transform, ID::image}},
      {{true, false, false}, {ID::stickers, ID::alignToCanvas, ID::transform, ID::image}},
      {{true, true, true}, {ID::stickers, ID::alignToCanvas, ID::transform, ID::image}},
      {{false, true, false}, {ID::stickers, ID::alignToCanvas, ID::transform}},
  };
  for (const Case& c : cases) {
    std::vector<ID> shown;
    // Filtering the default order, rather than testing sections one by one, also checks the
    // sequence in which they appear.
    for (const ID id : defaultSectionOrder(InspectorSectionContext::singlePlacement)) {
      if (c.rules.shows(id)) shown.push_back(id);
    }
    EXPECT_EQ(shown, c.shown) << c.rules.stickerFound << c.rules.mediaCuts << c.rules.layoutLocked;
  }
  EXPECT_EQ((PlacementSectionRules{true, false, false}.itemsTitle()), "Images");
}

TEST_F(PlacementPanelTest, ThePanelFollowsMediaLockAndAMissingSticker) {
  placeAt(addSticker("Owl with a rather long name that does not fit"), {100, 100}, {96, 96});
  const Uuid sticker = addSticker("Fox");
  const Uuid id = placeAt(sticker, {200, 200}, {96, 96});
  placeAt(addSticker("Hare"), {300, 300}, {96, 96}, 0);
  state.setSelection({id});
  showInspector();
  SinglePlacementPanel* panel = view->placementPanel();
  ASSERT_NE(panel, nullptr);
  // Saves a picture of the pane when the variable holds a path; without it the test runs the same
  // and writes nothing.
  if (const QByteArray shot = qgetenv("GLIMRA_PLACEMENT_PANEL_SCREENSHOT"); !shot.isEmpty()) {
    view->grab().save(QString::fromLocal8Bit(shot));
  }
  EXPECT_EQ(panel->section(ID::stickers)->title(), "Stickers");
  EXPECT_FALSE(panel->section(ID::image)->isHidden());
  EXPECT_FALSE(panel->savePackageButton()->isHidden());

  editSheet([](SheetSettings& s) { s.mediaType = MediaType::printOnly; });
  settle();
  EXPECT_EQ(view->placementPanel(), panel) << "updated in place";
  EXPECT_EQ(panel->section(ID::stickers)->title(), "Images");

  // The lock disables the transform fields and hides the automatic arrangement, but alignment
  // stays available.
  state.setLayoutLocked(true);
  settle();
  EXPECT_FALSE(panel->transformControls()->isEnabled());
  EXPECT_TRUE(panel->alignButtons()->isEnabled());
  EXPECT_TRUE(panel->itemsView()->autoArrangeButton()->isHidden());

  state.setLayoutLocked(false);
  // The sticker is placed again after its removal so that a placement refers to an id the library
  // cannot resolve. The panel is fetched anew because the selection changed in between.
  library.removeSticker(sticker);
  place(sticker);  // a placement of a sticker the library no longer has
  state.setSelection({state.placements().back().id});
  settle();
  panel = view->placementPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->section(ID::image)->isHidden());
  EXPECT_TRUE(panel->savePackageButton()->isHidden());
  // Position and size belong to the placement, so they remain editable without the sticker; the
  // image and package controls have nothing to work on.
  EXPECT_FALSE(panel->section(ID::transform)->isHidden());
}

TEST(CompactNumberTest, ParsesTheCLocaleWithinLimitsAndRoundsHalvesAway) {
  // The limit lies between 99999 and 100000 in both directions. A decimal comma is refused
  // whatever the system's language, while surrounding spaces and an exponent are accepted.
  const std::vector<std::pair<QString, std::optional<double>>> parsed{
      {"1.5", 1.5},    {" 2.25 ", 2.25}, {"-3", -3}, {"99999", 99999}, {"1,5", {}}, {"100000", {}},
      {"-100000", {}}, {"abc", {}},      {"", {}},   {"1e3", 1000},    {"inf", {}},
  };
  for (const auto& [text, value] : parsed)
    EXPECT_EQ(parseCompactNumber(text), value) << text.toStdString();
  // 0.125 is exact in binary, so it is a true half and shows the rounding away from zero. Trailing
  // zeros are dropped (89.96 to one digit is 90.0, shown as 90), and a value that rounds to zero
  // loses its minus sign.
  const std::vector<std::tuple<double, int, QString>> shown{
      {0.125, 2, "0.13"}, {-0.125, 2, "-0.13"}, {1.5, 2, "1.5"},    {2, 2, "2"},
      {-0.001, 2, "0"},   {89.96, 1, "90"},     {12.34, 1, "12.3"},
  };
  for (const auto& [value, precision, text] : shown) {
    EXPECT_EQ(compactNumberText(value, precision), text) << value;
  }
}

TEST(TransformFrameTest, RotatedFrameAndPathRemapping) {
  Placement placement;
  placement.position = {300, 200};
  placement.size = {100, 50};
  placement.rotation = M_PI / 2;
  const Rect box{-50, -25, 100, 50};
  const TransformFrame frame = TransformFrame::of(placement, box);
  // Turned a quarter, the box's minimum corner (-50, -25) sits at (+25, -50) from the centre.
  EXPECT_NEAR(frame.corner.x, 325, 1e-9);
  EXPECT_NEAR(frame.corner.y, 150, 1e-9);
  // Feeding the frame's own corner back in, as inches, must leave the placement where it is. This
  // ties the reading and the writing of a field together for a rotated box.
  const Point again =
      movedPlacementPosition(TransformField::x, frame.corner.x / 96, frame, placement);
  EXPECT_NEAR(again.x, 300, 1e-9);
  EXPECT_NEAR(again.y, 200, 1e-9);

  // Width typed for content bounds half the placement's width scales the placement by two.
  const TransformFrame content = TransformFrame::of(placement, {-25, -25, 50, 50});
  // One inch is 96 points against a content width of 50, a factor of 1.92. Applied to the
  // placement of 100 x 50 that gives 192 x 96 with the ratio kept, or 192 x 50 without.
  EXPECT_EQ(resizedPlacementSize(TransformField::width, 1, content, placement, true),
            (Size{192, 96}));
  EXPECT_EQ(resizedPlacementSize(TransformField::width, 1, content, placement, false),
            (Size{192, 50}));
  // A typed zero would flatten the placement, so the side stops at 4 points.
  EXPECT_EQ(resizedPlacementSize(TransformField::height, 0, content, placement, false),
            (Size{100, 4}));

  CutPath path;
  path.subpaths.push_back(Subpath::fromPoints({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}}, true));
  const Size size{100, 100};
  // Node bounds are measured from the centre of the box: (0.25 - 0.5) * 100 is -25, and the nodes
  // span 50 points.
  const Rect from = pathNodeBounds(path, size);
  EXPECT_EQ(from, (Rect{-25, -25, 50, 50}));
  // The typed value works out at 100 / 96 of an inch, which is 100 points, so the box doubles from
  // its width of 50.
  const Rect to = editedPathBox(TransformField::width, 96 / 96.0 * 100 / 96,
                                TransformFrame::of(placement, from), 0, false);
  EXPECT_NEAR(to.width, 100, 1e-9);
  const CutPath remapped = remapPath(path, size, from, to);
  EXPECT_NEAR(pathNodeBounds(remapped, size).width, 100, 1e-9);
  // A source box without width offers no scale to divide by, so the path comes back as it was.
  EXPECT_EQ(remapPath(path, size, {0, 0, 0, 10}, to), path) << "a flat source box changes nothing";
}

TEST_F(PlacementPanelTest, TypedTransformValuesAreOneUndoStepEach) {
  const Uuid id = placeAt(addSticker("Fox"), {200, 200}, {96, 48});
  state.setSelection({id});
  showInspector();
  TransformControls* transform = view->placementPanel()->transformControls();
  // The field shows the left edge and not the stored centre: (200 - 48) / 96 is 1.583, shown as
  // 1.58.
  EXPECT_EQ(transform->field(TransformField::x)->lineEdit()->text(), "1.58");

  type(transform->field(TransformField::x), "3");
  // The typed 3 inches place the left edge at 288 points; half the width of 96 is added to get the
  // centre, 336.
  EXPECT_DOUBLE_EQ(placement(id).position.x, 3 * 96 + 48);
  EXPECT_EQ(undo.undoActionName(), "Move Sticker");

  state.setLockAspectRatio(true);
  type(transform->field(TransformField::width), "2");
  EXPECT_EQ(placement(id).size, (Size{192, 96}));

  type(transform->field(TransformField::rotation), "abc");
  EXPECT_EQ(placement(id).rotation, 0) << "text that is no number changes nothing";
  EXPECT_EQ(transform->field(TransformField::rotation)->lineEdit()->text(), "0");

  // The rejected text left no step behind, so the first undo takes back the width and the second
  // the move.
  undo.undo();
  settle();
  EXPECT_EQ(placement(id).size, (Size{96, 48}));
  undo.undo();
  settle();
  EXPECT_DOUBLE_EQ(placement(id).position.x, 200);
  EXPECT_FALSE(undo.canUndo());
}

// The fields measure the outline the canvas draws and the knife cuts, as the shared store of
// resolved cuts holds it: a placement moved frame by frame grows no cut again.
TEST_F(PlacementPanelTest, TransformFieldsMeasureTheSharedOutline) {
  const Uuid stickerID = addSticker("Fox");
  // With its 2 mm margin on both sides this layer would measure about 0.66 inch when grown afresh.
  // The 0.5 expected below therefore shows that the stored outline was read.
  const StickerCutLayer layer = giveMiddleHalfLayer(2, 0);
  const Uuid id = placeAt(stickerID, {200, 200}, {96, 96});
  // A stand-in for the outline that the placement's first drawing stored: half the box.
  ResolvedCutsCacheStore::shared().storeLayerOutline(
      PlacementCutResolver::layerOutlineKey(layer, placement(id).sizeMM()),
      CutPath{
          {Subpath::fromPoints({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}, true)}});
  // The outline is in the store before the pane first appears, so the first refresh already finds
  // it.
  state.setSelection({id});
  showInspector();
  TransformControls* transform = view->placementPanel()->transformControls();
  EXPECT_EQ(transform->field(TransformField::width)->lineEdit()->text(), "0.5");

  // The outline is keyed by layer and size and not by position, so the moved placement still finds
  // it. The left edge is then (296 - 24) / 96, which shows as 2.83.
  state.movePlacement(id, {296, 200}, nullptr);
  settle();
  EXPECT_EQ(transform->field(TransformField::x)->lineEdit()->text(), "2.83");
  EXPECT_EQ(transform->field(TransformField::width)->lineEdit()->text(), "0.5");
}

// A cut margin and a corner radius are millimetres that do not grow with the placement, so a
// typed W or H must still come out as the outline's width or height, not near it.
TEST_F(PlacementPanelTest, TypedWidthOrHeightIsTheOutlinesSideWithMarginsInMillimetres) {
  const Uuid stickerID = addSticker("Fox");
  // The outline is half the placement's width plus 4 mm, about 15.1 points. At a width of 96 that
  // is roughly 63.1, and scaling in proportion to a typed 2 inches would give a placement of 292
  // whose outline is about 161 points instead of 192. The placement has to become about 354 wide.
  giveMiddleHalfLayer(2, 1);
  const Size start{96, 64};
  const Uuid id = placeAt(stickerID, {300, 300}, start);
  state.setSelection({id});
  showInspector();
  TransformControls* transform = view->placementPanel()->transformControls();

  struct Case {
    TransformField field;
    bool locked;
    QString typed;
  };
  const std::vector<Case> cases{
      {TransformField::width, true, "2.5"},   {TransformField::width, true, "2"},
      {TransformField::width, true, "3"},     {TransformField::width, true, "0.4"},
      {TransformField::height, true, "1.25"}, {TransformField::width, false, "2.5"},
      {TransformField::height, false, "0.8"},
  };
  for (const Case& c : cases) {
    // Each case starts again from 96 x 64, so the ratio and the untouched side can be compared
    // with the same start.
    state.updatePlacements([&](std::vector<Placement>& list) { list.back().size = start; });
    state.setLockAspectRatio(c.locked);
    settle();
    const bool byWidth = c.field == TransformField::width;
    const std::string name =
        (byWidth ? "W " : "H ") + c.typed.toStdString() + (c.locked ? " locked" : " unlocked");
    type(transform->field(c.field), c.typed);

    const Size size = placement(id).size;
    const Rect content = contentBounds(placement(id), state.sticker(stickerID));
    // Measures the outline anew from the resulting placement, so the check does not rest on the
    // number the field displays.
    EXPECT_NEAR(byWidth ? content.width : content.height, c.typed.toDouble() * 96, 0.01) << name;
    EXPECT_EQ(transform->field(c.field)->lineEdit()->text().toStdString(), c.typed.toStdString())
        << name;
    // With the lock the placement keeps its ratio, not the outline, whose fixed margins make its
    // own ratio change with size.
    if (c.locked) {
      EXPECT_NEAR(size.width / size.height, start.width / start.height, 1e-9) << name;
    } else {
      EXPECT_EQ(byWidth ? size.height : size.width, byWidth ? start.height : start.width) << name;
    }
  }

  // Below what the margins alone measure, the placement stops at its smallest side.
  state.setLockAspectRatio(true);
  // 0.01 inch is about 1 point, less than the 15.1 that the margins take up, so no placement could
  // match it. Both sides then stop at 4 points, and the locked ratio gives way to that limit.
  type(transform->field(TransformField::width), "0.01");
  EXPECT_EQ(placement(id).size, (Size{4, 4}));
}

// A drag moves the placement at every pointer move and the pane refreshes each time: only
// the fields whose values change are drawn again (with what lies beneath them), not the print
// header, the layer rows, the switches or the sliders that show the same as before.
TEST_F(PlacementPanelTest, AMoveRedrawsOnlyTheFieldsItChanges) {
  const Uuid stickerID = addSticker("Fox");
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = "Cut 1";
  layer.path = CutPath{{Subpath::fromPoints({{0.25, 0}, {0.75, 0}, {0.75, 1}, {0.25, 1}}, true)}};
  layer.kind = StickerCutLayer::Kind::imageTrace;
  layer.cutMarginMM = 2;
  state.updateLibrary([&](std::vector<StickerGroup>& groups) {
    groups.front().stickers.front().cutLayers = {layer};
  });
  const Uuid id = placeAt(stickerID, {200, 200}, {96, 96});
  state.setSelection({id});
  showInspector();
  // A first move before the recording starts gets the initial drawing out of the way, so that the
  // second move is measured alone.
  state.movePlacement(id, {210, 200}, nullptr);
  settle();

  struct PaintedWidgets : QObject {
    std::vector<QWidget*> painted;
    // Returning false lets the events through, so watching does not change what gets drawn.
    bool eventFilter(QObject* object, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted.push_back(static_cast<QWidget*>(object));
      return false;
    }
  } paints;
  // The filter sits on the application and sees the paint events of every widget. It is installed
  // around the second move only, and removed before the list is read.
  qApp->installEventFilter(&paints);
  state.movePlacement(id, {230, 210}, nullptr);
  settle();
  QApplication::processEvents();
  qApp->removeEventFilter(&paints);

  const TransformControls* transform = view->placementPanel()->transformControls();
  // The outline is about 63.1 points wide around the centre at 230, so its left edge is near
  // 198.4, or 2.07 inches.
  EXPECT_EQ(transform->field(TransformField::x)->lineEdit()->text(), "2.07");
  for (const QWidget* widget : paints.painted) {
    // Ancestors of the transform controls are allowed as well, since they are drawn beneath the
    // changed fields; a sibling elsewhere in the pane is not.
    const bool moved = widget == transform || transform->isAncestorOf(widget);
    EXPECT_TRUE(moved || widget->isAncestorOf(transform))
        << widget->metaObject()->className() << " was drawn again";
  }
}

TEST_F(PlacementPanelTest, AScaleDragIsOneUndoStep) {
  const Uuid id = placeAt(addSticker("Fox"), {200, 200}, {96, 96});
  state.setSelection({id});
  showInspector();
  ImageControls* image = view->placementPanel()->imageControls();
  image->beginScaleDrag();
  // Events run before the release on purpose: the live values must not leave an undo step even
  // when the loop gets its turn during the drag.
  for (const double scale : {1.1, 1.3, 1.5}) image->dragScale(scale);
  settle();
  EXPECT_FALSE(undo.canUndo()) << "live values register nothing";
  image->endScaleDrag();
  settle();
  EXPECT_DOUBLE_EQ(placement(id).rasterScale, 1.5);
  EXPECT_EQ(undo.undoActionName(), "Scale Image");
  // One undo goes from 1.5 straight back to 1, past the values 1.1 and 1.3 that the drag went
  // through.
  undo.undo();
  settle();
  EXPECT_DOUBLE_EQ(placement(id).rasterScale, 1);
  EXPECT_FALSE(undo.canUndo());
  undo.redo();
  EXPECT_DOUBLE_EQ(placement(id).rasterScale, 1.5);
  EXPECT_EQ(imageScaleText(0.25), "25%");
}

// The scale slider is the Tab stop before its reset button; its arrow keys scale the artwork,
// and the run of keys is one undo step, closed as Tab takes the keys on.
TEST_F(PlacementPanelTest, TheScaleSliderIsATabStopWhoseKeysAreOneUndoStep) {
  const Uuid id = placeAt(addSticker("Fox"), {200, 200}, {96, 96});
  state.setSelection({id});
  showInspector();
  // Keyboard focus is given to widgets of the active window, so the view is activated before focus
  // is set or checked.
  QApplication::setActiveWindow(view.get());
  ImageControls* image = view->placementPanel()->imageControls();
  image->resetButton()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(image->resetButton()->hasFocus());
  // Walks backwards from the reset button, which checks the order of the two stops and not merely
  // that the slider can take focus.
  QTest::keyClick(image->resetButton(), Qt::Key_Backtab);
  QWidget* slider = QApplication::focusWidget();
  ASSERT_NE(slider, nullptr);
  // The focus belongs to a widget inside the scale slider: isAncestorOf is false for the widget
  // itself. The keys below are sent to that inner widget.
  ASSERT_TRUE(image->scaleSlider()->isAncestorOf(slider)) << slider->metaObject()->className();

  for (int i = 0; i < 3; ++i) QTest::keyClick(slider, Qt::Key_Right);
  settle();
  EXPECT_GT(placement(id).rasterScale, 1);
  EXPECT_EQ(image->scaleSlider()->value(), placement(id).rasterScale);
  // Leaving the slider ends the run of keys. The undo name is checked after this because the step
  // is complete only then.
  QTest::keyClick(slider, Qt::Key_Tab);
  EXPECT_TRUE(image->resetButton()->hasFocus());
  EXPECT_EQ(undo.undoActionName(), "Scale Image");
  undo.undo();
  settle();
  EXPECT_DOUBLE_EQ(placement(id).rasterScale, 1);
  EXPECT_FALSE(undo.canUndo()) << "the three keys were one step";
}

TEST_F(PlacementPanelTest, SelectingAnotherPlacementKeepsThePanelAndItsControls) {
  const Uuid fox = placeAt(addSticker("Fox"), {200, 200}, {96, 48});
  const Uuid owl = placeAt(addSticker("Owl"), {296, 100}, {48, 48});
  // The last placement is the owl. Its scale of 2 differs from the fox's, so a slider still
  // showing the fox would be noticed.
  state.updatePlacements([](std::vector<Placement>& list) { list.back().rasterScale = 2; });
  state.setSelection({fox});
  showInspector();
  SinglePlacementPanel* panel = view->placementPanel();
  TransformControls* transform = panel->transformControls();
  GlimSlider* slider = panel->imageControls()->scaleSlider();
  PlacementLayerListView* list = panel->itemsView()->list()->list();

  // The scale slider is held while the selection moves to the other placement.
  panel->imageControls()->beginScaleDrag();
  panel->imageControls()->dragScale(1.5);
  state.setSelection({owl});
  settle();
  // The pointers taken before the switch are compared with the current ones: rebuilding the
  // controls would break a drag that is still under way.
  ASSERT_EQ(view->placementPanel(), panel);
  EXPECT_EQ(panel->placementID(), owl);
  EXPECT_EQ(panel->transformControls(), transform);
  EXPECT_EQ(panel->imageControls()->scaleSlider(), slider);
  EXPECT_EQ(panel->itemsView()->list()->list(), list);
  EXPECT_EQ(transform->field(TransformField::x)->lineEdit()->text(), "2.83");
  // The change of selection closes the fox's part of the drag as a step of its own, with the last
  // value it had, 1.5.
  EXPECT_EQ(undo.undoActionName(), "Scale Image") << "the drag so far is the fox's step";
  EXPECT_DOUBLE_EQ(placement(fox).rasterScale, 1.5);

  // The rest of the drag and the typed values go to the owl.
  panel->imageControls()->dragScale(3);
  panel->imageControls()->endScaleDrag();
  type(transform->field(TransformField::x), "1");
  EXPECT_DOUBLE_EQ(placement(owl).rasterScale, 3);
  EXPECT_DOUBLE_EQ(slider->value(), 3);
  // One inch for the left edge plus half the owl's width of 48 puts its centre at 120; the fox
  // must not follow.
  EXPECT_DOUBLE_EQ(placement(owl).position.x, 96 + 24);
  EXPECT_DOUBLE_EQ(placement(fox).position.x, 200);
}

TEST(PlacementListGeometryTest, InsertIndexIsTheNearestBoundaryClamped) {
  const std::vector<std::tuple<double, std::size_t>> cases{
      {-500, 0}, {-18, 0}, {16, 0}, {17, 1}, {50, 1}, {51, 2}, {100, 3}, {5000, 3}};
  // Boundaries lie 34 apart and a half goes to the later one: 16 is nearer to 0, 17 already counts
  // as 1, and 51, halfway between 34 and 68, gives 2. Beyond the ends the index stays within 0 and
  // the row count, 3.
  for (const auto& [y, index] : cases)
    EXPECT_EQ(PlacementListGeometry::insertIndex(y, 3), index) << y;
  // The boundaries directly above and below row 1 both leave it in place, so a drop there must not
  // count as a reorder.
  EXPECT_FALSE(PlacementListGeometry::dropMoves(1, 1));
  EXPECT_FALSE(PlacementListGeometry::dropMoves(1, 2));
  EXPECT_TRUE(PlacementListGeometry::dropMoves(1, 0));
  EXPECT_EQ(PlacementListGeometry::rowAt(31, 3), std::nullopt) << "the gap between rows";
  EXPECT_EQ(PlacementListGeometry::rowAt(40, 3), 1u);
}

TEST_F(PlacementPanelTest, TheListReordersByDragHidesAndDeletesWithUndo) {
  const auto [a, b, c, list] = showListOfThree();
  EXPECT_EQ(names(), (std::vector<QString>{"C", "B", "A"})) << "topmost first";

  // Drag C (row 0) down to the gap below B: B, C, A; the release selects nothing.
  const QPoint start = list->rowRect(0).center();
  QTest::mousePress(list, Qt::LeftButton, {}, start);
  // The move is built by hand so that it reports the left button as held, which is what makes it a
  // drag. Its height of 68 is the boundary below the second row.
  QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), 68),
                   list->mapToGlobal(QPointF(start.x(), 68)), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(list, &move);
  // The marker is drawn 3 above boundary 2, that is at 65.
  EXPECT_EQ(list->markerTop(), 34 * 2 - 3);
  QTest::mouseRelease(list, Qt::LeftButton, {}, QPoint(start.x(), 68));
  settle();
  EXPECT_EQ(names(), (std::vector<QString>{"B", "C", "A"}));
  EXPECT_EQ(state.selection(), (std::set<Uuid>{b}));
  undo.undo();
  settle();
  EXPECT_EQ(names(), (std::vector<QString>{"C", "B", "A"}));

  // Row 2 is A at the bottom, and row 0 in the next press is C at the top. The hidden A keeps its
  // row, while the removed C loses its own.
  list->press(2, PlacementLayerListView::Button::visibility);
  settle();
  EXPECT_FALSE(placement(a).visible);
  list->press(0, PlacementLayerListView::Button::remove);
  settle();
  EXPECT_EQ(names(), (std::vector<QString>{"B", "A"}));
  // The steps come back in reverse order: first the deleted C returns, then A becomes visible.
  undo.undo();
  settle();
  undo.undo();
  settle();
  EXPECT_EQ(names(), (std::vector<QString>{"C", "B", "A"}));
  EXPECT_TRUE(placement(a).visible);

  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(2).center());
  EXPECT_EQ(state.selection(), (std::set<Uuid>{a}));
  EXPECT_EQ(list->rows()[2].placementID, a);
  (void)c;
}

// The list from the keyboard: Tab in on the selected row, the arrows select the rows above and
// below, and the menu key opens the menu of the row they are on, whose Hide is an undo step.
// Choosing a sticker from the sheet's list, which brings in the sticker's panel, leaves the
// keys on that panel's list.
TEST_F(PlacementPanelTest, TheListIsWalkedAndItsMenuOpenedFromTheKeyboard) {
  const auto [a, b, c, list] = showListOfThree();
  QApplication::setActiveWindow(view.get());
  list->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(list->hasFocus());
  EXPECT_EQ(list->keyRow(), 1u) << "on B, the selected row";
  QTest::keyClick(list, Qt::Key_Down);
  settle();
  EXPECT_EQ(state.selection(), (std::set<Uuid>{a}));
  // Down on the last row has nowhere further to go, and Home then jumps to the top row, C.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Home);
  settle();
  EXPECT_EQ(state.selection(), (std::set<Uuid>{c}));
  EXPECT_TRUE(list->hasFocus()) << "the panel stays, and the keys with it";

  // The keyboard reason carries no useful pointer position, so the menu has to follow the key row,
  // which is C after Home.
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint()));
  QApplication::sendEvent(list, &menuKey);
  // The menu is looked up after the event has returned, so it must open without blocking; a menu
  // that waited for a choice would hold the test here.
  QMenu* menu = list->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  const auto hide = std::find_if(actions.begin(), actions.end(),
                                 [](const QAction* action) { return action->text() == "Hide"; });
  ASSERT_NE(hide, actions.end());
  (*hide)->trigger();
  menu->close();
  settle();
  EXPECT_FALSE(placement(c).visible);
  undo.undo();
  EXPECT_TRUE(placement(c).visible);

  // Clearing the selection brings in the sheet's panel, which has a list of its own.
  state.setSelection({});
  settle();
  ASSERT_NE(view->sheetPanel(), nullptr);
  auto* sheetList = view->sheetPanel()->findChild<PlacementLayerListView*>();
  ASSERT_NE(sheetList, nullptr);
  QApplication::setActiveWindow(view.get());
  sheetList->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(sheetList->hasFocus());
  // Space selects the row the keys are on, the top one. That swaps the sheet's panel for the
  // sticker's, so from here on the list is fetched through the new panel.
  QTest::keyClick(sheetList, Qt::Key_Space);
  settle();
  ASSERT_NE(view->placementPanel(), nullptr);
  EXPECT_EQ(state.selection(), (std::set<Uuid>{c}));
  EXPECT_EQ(QApplication::focusWidget(), view->placementPanel()->itemsView()->list()->list());
  (void)b;
}

TEST_F(PlacementPanelTest, ARowDragFollowsThePressedPlacementWhenTheRowsChangeUnderIt) {
  const auto [a, b, c, list] = showListOfThree();
  // A copy, as the cases below change the state's list and each of them begins by restoring this
  // one.
  const std::vector<Placement> original = state.placements();
  struct Case {
    const char* name;
    std::size_t pressedRow;
    std::function<void(std::vector<Placement>&)> meanwhile;  // while the button is held
    std::optional<Uuid> dragged;
  };
  const auto erase = [](const Uuid& id) {
    // Captures the id by value because the returned function runs later, in the loop, when the
    // parameter is gone.
    return [id](std::vector<Placement>& placements) {
      std::erase_if(placements, [&](const Placement& p) { return p.id == id; });
    };
  };
  const Case cases[] = {
      {"C, pressed on top, becomes the bottom row", 0,
       [](std::vector<Placement>& placements) {
         // The end of the vector is the top of the stack, so moving the last element to the front
         // turns A, B, C into C, A, B and puts C in the bottom row.
         std::rotate(placements.begin(), placements.end() - 1, placements.end());
       },
       c},
      {"C, pressed on top, is deleted", 0, erase(c), std::nullopt},
      {"A, the last row, is deleted", 2, erase(a), std::nullopt},
  };
  for (const Case& test : cases) {
    state.setPlacements(original);
    settle();
    const QPoint start = list->rowRect(test.pressedRow).center();
    QTest::mousePress(list, Qt::LeftButton, {}, start);
    // The rows change between press and move. A drag that remembered the row number would now pick
    // up a different placement, or a row that no longer exists.
    state.updatePlacements(test.meanwhile);
    settle();
    // Taken after the change made meanwhile, so that a drag whose placement is gone can be shown
    // to alter nothing more on release.
    const std::vector<Placement> changed = state.placements();
    const QPointF to(start.x(), start.y() + 30);
    QMouseEvent move(QEvent::MouseMove, to, list->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(list, &move);
    EXPECT_EQ(list->draggingID(), test.dragged) << test.name;
    QTest::mouseRelease(list, Qt::LeftButton, {}, to.toPoint());
    settle();
    EXPECT_EQ(list->draggingID(), std::nullopt) << test.name;
    if (!test.dragged) EXPECT_EQ(state.placements(), changed) << test.name;
  }
}

TEST_F(PlacementPanelTest, SeveralSelectedPlacementsAreCountedAlignedAndDeleted) {
  const Uuid sticker = addSticker("Fox");
  std::set<Uuid> ids;
  // The centres run from 100 to 260 at equal widths of 30, so aligning to the leftmost edge, 85,
  // brings each centre to 100.
  for (int i = 0; i < 5; ++i)
    ids.insert(placeAt(sticker, {100.0 + 40 * i, 100.0 + 10 * i}, {30, 30}));
  state.setSelection(ids);
  showInspector();
  MultiSelectPanel* panel = view->multiSelectPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->countLabel()->text(), "5 SELECTED");
  EXPECT_EQ(panel->deleteButton()->text(), "Delete 5 Stickers");
  // The same panel has to take up the new wording when the media changes, without the selection
  // being made again.
  editSheet([](SheetSettings& s) { s.mediaType = MediaType::printOnly; });
  settle();
  EXPECT_EQ(panel->deleteButton()->text(), "Delete 5 Images");

  panel->alignButtons()->button(AppState::AlignEdge::left)->click();
  settle();
  for (const Placement& p : state.placements()) EXPECT_DOUBLE_EQ(p.position.x, 100);
  EXPECT_EQ(undo.undoActionName(), "Align");
  panel->deleteButton()->click();
  settle();
  EXPECT_TRUE(state.placements().empty());
  // Deleting the placements leaves nothing selected, and the inspector returns to the sheet's
  // panel.
  EXPECT_NE(view->sheetPanel(), nullptr);
}

}  // namespace
}  // namespace glimra::testing

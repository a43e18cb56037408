#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "inspector_fixture.h"
#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "support/focus_ring_probe.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/layer_row.h"
#include "ui/inspector/layers_section.h"
#include "ui/inspector/row_icon_button_view.h"
#include "ui/inspector/single_placement_panel.h"
#include "ui/kit/appearance.h"

namespace glimra::testing {
namespace {

// The pane with nothing selected on a print-and-cut sheet, in both looks. With
// GLIMRA_INSPECTOR_SCREENSHOT set, each look is saved beside that path ("-light.png",
// "-dark.png") for a person to look at.
struct InspectorLookTest : InspectorFixture {
  LibraryManager library;
  UndoManager undo;

  // The pane drawn in `look`, `height` points tall.
  std::unique_ptr<InspectorView> showIn(Appearance look, int height) {
    auto view = std::make_unique<InspectorView>(WindowContext{state, library, undo, immediateCuts});
    view->setPalette(paletteFor(look));
    view->setAutoFillBackground(true);
    view->resize(300, height);
    view->show();
    QApplication::processEvents();
    QApplication::processEvents();
    return view;
  }
  // Saves the picture beside the path the variable names, when it is set.
  static void save(const QImage& image, const char* variable, Appearance look) {
    if (const QByteArray path = qgetenv(variable); !path.isEmpty()) {
      const QString suffix = look == Appearance::dark ? "-dark.png" : "-light.png";
      image.save(QString::fromLocal8Bit(path) + suffix);
    }
  }
};

TEST_F(InspectorLookTest, SheetPaneInLightAndDark) {
  editSheet([](SheetSettings& s) { s.mediaType = MediaType::printAndCut; });
  state.setDiscoveredPrinters({printer("usb-1", "Desk printer", "S12345")});
  for (const Appearance look : {Appearance::light, Appearance::dark}) {
    const auto view = showIn(look, 1180);
    const QImage image = view->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The pane's background follows the look it is drawn in.
    const QColor corner = image.pixelColor(image.width() - 2, image.height() - 2);
    EXPECT_EQ(appearanceOf(view->palette()), look);
    EXPECT_EQ(corner.lightness() < 128, look == Appearance::dark);
    save(image, "GLIMRA_INSPECTOR_SCREENSHOT", look);
    const QStringList unseen = widgetsWithoutFocusRing(*view);
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(", ").toStdString();
  }
}

// A selected placement of a two-layer sticker whose perforated layer carries a peel tab: the
// layer rows and the peel tab's sliders, in both looks. Saved beside
// GLIMRA_PLACEMENT_LOOK_SCREENSHOT as for the sheet pane.
TEST_F(InspectorLookTest, PlacementPaneWithLayerRowsAndPeelTabInLightAndDark) {
  editSheet([](SheetSettings& s) { s.mediaType = MediaType::printAndCut; });
  StickerCutLayer outline;
  outline.id = Uuid::random();
  outline.name = "Cut 1";
  outline.kind = StickerCutLayer::Kind::svg;
  outline.path = CutPath{
      {Subpath::fromPoints({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.5, 0.95}, {0.1, 0.9}}, true)}};
  outline.perfCut = true;
  StickerCutLayer frame;
  frame.id = Uuid::random();
  frame.name = "Backing frame with a name long enough to wrap onto a second line";
  frame.kind = StickerCutLayer::Kind::rectangle;
  frame.path = CutPath::unitRectangle();
  frame.visible = false;
  const Uuid stickerID = addSticker("Fox");
  state.updateLibrary([&](std::vector<StickerGroup>& groups) {
    Sticker& sticker = groups.front().stickers.back();
    sticker.sourceFileName = "fox-in-the-snow-at-dusk-final-version-3.png";
    sticker.cutLayers = {outline, frame};
  });
  const Uuid id = place(stickerID);
  state.updatePlacements([&](std::vector<Placement>& list) {
    list.back().position = {200, 200};
    list.back().size = {192, 192};
    list.back().peelTab = PeelTab{true, 5, 12};
    list.back().peelTabLayerID = outline.id;
  });
  state.setSelection({id});
  for (const Appearance look : {Appearance::light, Appearance::dark}) {
    const auto view = showIn(look, 1500);
    SinglePlacementPanel* panel = view->placementPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->layersSection()->rowWidgets().size(), 3u);
    // The pointer over the selected row's delete button, once its hover look has settled.
    RowIconButtonView* remove = panel->layersSection()->rowWidgets()[1]->deleteButton();
    QTest::mouseMove(remove, remove->rect().center());
    QTest::qWait(400);
    save(view->grab().toImage(), "GLIMRA_PLACEMENT_LOOK_SCREENSHOT", look);
    const QStringList unseen = widgetsWithoutFocusRing(*view);
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(", ").toStdString();
  }
}

}  // namespace
}  // namespace glimra::testing

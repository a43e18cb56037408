/*
 * Tests what the inspector shows and does for a sticker selected in the library. The first test
 * checks the info rows and cut path summary as plain values; the others open a real InspectorView
 * on shared state and act through its panel. Changes reach the widgets through the event loop, so
 * each action is followed by a round of event processing before the checks. A panel belongs to its
 * view and is fetched again after the selection changes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include "inspector_fixture.h"
#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "ui/inspector/inspector_section.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/library_sticker_facts.h"
#include "ui/inspector/library_sticker_panel.h"
#include "ui/kit/glim_button.h"

namespace glimra::testing {
namespace {

using Kind = StickerCutLayer::Kind;

StickerCutLayer layer(Kind kind, std::size_t points) {
  StickerCutLayer cut;
  cut.id = Uuid::random();
  cut.kind = kind;
  // Each point has its own height, so none coincide: index 13 lands at (0.3, 0.13). With zero
  // points the layer keeps an empty path.
  std::vector<Point> corners;
  for (std::size_t i = 0; i < points; ++i)
    corners.push_back({0.1 * double(i % 10), 0.01 * double(i)});
  if (points > 0) cut.path.subpaths.push_back(Subpath::fromPoints(corners, true));
  return cut;
}

QString label(Kind kind) {
  const std::string_view name = StickerCutLayer::displayName(kind);
  // The size is passed along because a string_view need not end in a null character.
  return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

TEST(LibraryStickerFactsTest, InfoRowsAndCutPathSummary) {
  Sticker sticker;
  sticker.name = "Fox";
  // With neither a source file name nor a file, only the name row appears; the source file name
  // replaces the sticker's own name once it is set.
  EXPECT_EQ(stickerInfoRows(sticker), (std::vector<StickerInfoRow>{{"Name", "Fox"}}));
  sticker.sourceFileName = "fox-original.png";
  sticker.fileURL = "/nowhere/fox";
  EXPECT_EQ(stickerInfoRows(sticker),
            (std::vector<StickerInfoRow>{{"Name", "fox-original.png"}, {"Type", ""}}))
      << "no extension gives an empty type, an unreadable file no pixels";

  using Tone = CutPathSummary::Tone;
  EXPECT_EQ(CutPathSummary::of(sticker), (CutPathSummary{Tone::none, "No cut path", {}}));
  sticker.cutLayers = {layer(Kind::imageTrace, 120)};
  EXPECT_EQ(CutPathSummary::of(sticker).headline, label(Kind::imageTrace) + " · 120 points");
  // A layer without points shows its kind alone rather than "0 points".
  sticker.cutLayers = {layer(Kind::imageTrace, 0)};
  EXPECT_EQ(CutPathSummary::of(sticker).headline, label(Kind::imageTrace));
  // Several layers are counted by kind, not listed in order: the two ellipses join into one line
  // although a trace lies between them.
  sticker.cutLayers = {layer(Kind::ellipse, 4), layer(Kind::imageTrace, 4),
                       layer(Kind::ellipse, 4)};
  EXPECT_EQ(CutPathSummary::of(sticker),
            (CutPathSummary{Tone::several,
                            "3 cut paths",
                            {"2 × " + label(Kind::ellipse), "1 × " + label(Kind::imageTrace)}}));
}

struct LibraryStickerPanelTest : InspectorFixture {
  LibraryManager library;
  UndoManager undo;
  // Declared last so that it is destroyed first, while the library and undo manager handed to it
  // still exist.
  std::unique_ptr<InspectorView> view;

  LibraryStickerPanelTest() {
    library.setState(&state);
    state.setDialogs(&dialogs);
  }

  // Selects the sticker before building the view. The returned panel belongs to that view, so a
  // later call, which replaces the view, leaves earlier panel pointers dangling.
  LibraryStickerPanel* inspect(const Uuid& id) {
    state.setSelectedLibraryStickerID(id);
    view = std::make_unique<InspectorView>(WindowContext{state, library, undo, immediateCuts});
    view->resize(320, 1200);
    view->show();
    QApplication::processEvents();
    return view->libraryPanel();
  }

  static void settle() {
    QApplication::processEvents();
    // The second pass handles work queued during the first.
    QApplication::processEvents();
  }
};

TEST_F(LibraryStickerPanelTest, AddsCopiesRenamesAndFollowsMediaAndLock) {
  const Uuid id = addSticker("Fox");
  LibraryStickerPanel* panel = inspect(id);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->titleLabel()->text(), "Fox");
  EXPECT_FALSE(panel->renameButton()->isEnabled()) << "no image file to rename";

  panel->addToSheet();
  settle();
  const Point centre{state.sheetWidthPx() / 2, state.sheetHeightPx() / 2};
  ASSERT_EQ(state.placements().size(), 1u);
  EXPECT_EQ(state.placements()[0].position, centre);
  // Selecting the library sticker again and clearing the placement selection brings its panel
  // back; the pointer is then fetched anew instead of trusting the one from before the add.
  state.setSelectedLibraryStickerID(id);
  state.setSelection({});
  settle();
  panel = view->libraryPanel();
  ASSERT_NE(panel, nullptr);
  panel->addToSheet();
  settle();
  // A second copy lands 10 to the right and 10 down from the centre, so it does not cover the
  // first exactly.
  EXPECT_EQ(state.placements().back().position, (Point{centre.x + 10, centre.y + 10}));

  state.setSelectedLibraryStickerID(id);
  state.setSelection({});
  settle();
  panel = view->libraryPanel();
  std::vector<QString> asked;
  // Replaces the prompt with one that records the name it was offered and answers at once, so no
  // dialog blocks the test.
  panel->setRenamePrompt([&](const QString& current) {
    asked.push_back(current);
    return std::optional<QString>("Vixen");
  });
  panel->rename();
  settle();
  EXPECT_EQ(asked, std::vector<QString>{"Fox"});
  EXPECT_EQ(state.sticker(id)->name, "Vixen");
  EXPECT_EQ(panel->titleLabel()->text(), "Vixen") << "a rename shows at once";

  EXPECT_FALSE(panel->cutPathSection()->isHidden());
  // Media that is only printed has no use for a cut path, so the section goes away in the open
  // panel.
  editSheet([](SheetSettings& s) { s.mediaType = MediaType::printOnly; });
  settle();
  EXPECT_TRUE(panel->cutPathSection()->isHidden());
  state.setLayoutLocked(true);
  settle();
  EXPECT_TRUE(panel->addButton()->isHidden());
}

TEST_F(LibraryStickerPanelTest, RemovingAPlacedStickerAsksFirst) {
  const Uuid unplaced = addSticker("Owl");
  LibraryStickerPanel* panel = inspect(unplaced);
  panel->remove();
  settle();
  EXPECT_TRUE(dialogs.alerts.empty()) << "nothing on the sheet: no question";
  EXPECT_EQ(state.sticker(unplaced), nullptr);

  const Uuid placed = addSticker("Fox");
  place(placed);
  place(placed);
  // Clears the placement selection before the library panel is opened.
  state.setSelection({});
  panel = inspect(placed);
  // The first removal gets 1, which cancels and leaves the sticker and both placements; the second
  // gets 0, which removes all three.
  dialogs.alertAnswers = {AlertAnswer{1}, AlertAnswer{0}};
  panel->remove();
  settle();
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_TRUE(dialogs.alerts[0].informativeText.contains("2 placements"));
  EXPECT_NE(state.sticker(placed), nullptr) << "cancelled";
  EXPECT_EQ(state.placements().size(), 2u);
  panel->remove();
  settle();
  EXPECT_EQ(state.sticker(placed), nullptr);
  EXPECT_TRUE(state.placements().empty());
}

TEST_F(LibraryStickerPanelTest, ShowsTheImageThroughTheCache) {
  QImage image(40, 20, QImage::Format_ARGB32);
  image.fill(Qt::red);
  const QString path = folder.filePath("fox.png");
  ASSERT_TRUE(image.save(path));
  const Uuid id = addSticker("Fox");
  state.updateSticker(id, [&](Sticker& s) { s.fileURL = path.toStdString(); });
  LibraryStickerPanel* panel = inspect(id);
  // The image may arrive some event rounds later. The wait ends as soon as it shows and gives up
  // after 200 rounds of at most 10 ms, about two seconds.
  for (int i = 0; i < 200 && panel->imageView()->isHidden(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_FALSE(panel->imageView()->isHidden());
  // The sticker now has an image file, which the rename button needs.
  EXPECT_TRUE(panel->renameButton()->isEnabled());
  // Saves a picture of the view when the variable names a file; otherwise this does nothing, and
  // the result of saving does not affect the test.
  if (const QByteArray shot = qgetenv("GLIMRA_LIBRARY_PANEL_SCREENSHOT"); !shot.isEmpty()) {
    view->grab().save(QString::fromLocal8Bit(shot));
  }
}

}  // namespace
}  // namespace glimra::testing

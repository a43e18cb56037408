/*
 * Checks the sidebar's decisions without building a widget: where a dragged group would land, what
 * a drop is accepted as, how the texts read and where cards lie in the grid. The reorder tests
 * feed made-up header and group frames to the rules, first to get an insertion index from a
 * pointer height and then to turn such an index into a line and a highlighted group. The grid test
 * works the other way round, computing frames from a library and asking which card or header a
 * point hits.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include "state/placement_clip.h"
#include "ui/mainwindow/library_groups_layout.h"
#include "ui/mainwindow/library_sidebar_rules.h"

namespace glimra {
namespace {

StickerLibrary threeGroups() {
  return StickerLibrary({StickerGroup{Uuid::random(), "A"}, StickerGroup{Uuid::random(), "B"},
                         StickerGroup{Uuid::random(), "C"}});
}

// Headers 40 high every 100 points, as the list lays out three collapsed groups.
std::map<Uuid, QRectF> headers(const StickerLibrary& library) {
  // Header i spans 16 + 100i to 56 + 100i, so its middle is at 36 + 100i.
  std::map<Uuid, QRectF> frames;
  for (std::size_t i = 0; i < library.size(); ++i) {
    frames[library[i].id] = QRectF(12, 16 + 100.0 * static_cast<double>(i), 200, 40);
  }
  return frames;
}

std::map<Uuid, QRectF> wholeGroups(const StickerLibrary& library) {
  std::map<Uuid, QRectF> frames;
  for (std::size_t i = 0; i < library.size(); ++i) {
    // The same tops as the headers but 88 high, so the groups end at 104, 204 and 304. The last
    // bottom is what the line at the end of the list is measured from.
    frames[library[i].id] = QRectF(12, 16 + 100.0 * static_cast<double>(i), 200, 88);
  }
  return frames;
}

TEST(LibrarySidebarRules, InsertionIndexCountsTheUnchangedList) {
  const StickerLibrary library = threeGroups();
  const auto frames = headers(library);  // middles at 36, 136, 236
  struct Case {
    std::optional<std::size_t> dragged;
    double y;
    long long index;
  };
  // The index is that of the first group, other than the dragged one, whose middle lies below y.
  // With B dragged and y at 100, A's middle 36 is above, B is skipped and C's 236 is below, giving
  // 2; with nothing dragged B's 136 stops the walk at 1.
  const Case cases[] = {
      {0, 0, 1},                 // above everything, but the dragged first group is passed over
      {2, 0, 0},    {2, 36, 1},  // a middle equal to y does not stop the walk
      {2, 35.9, 0}, {0, 180, 2},
      {0, 240, 3},  // below the last middle: the count
      {1, 100, 2},  {std::nullopt, 100, 1},
  };
  for (const Case& c : cases) {
    std::optional<Uuid> dragged;
    if (c.dragged) dragged = library[*c.dragged].id;
    EXPECT_EQ(insertionIndex(library, dragged, frames, c.y), c.index)
        << "dragged " << (c.dragged ? static_cast<int>(*c.dragged) : -1) << " y " << c.y;
  }
  // A header not reported yet is passed over.
  auto partial = frames;
  // A's middle 36 is above 100, B has no frame and C is the dragged one, so nothing stops the walk
  // and the result is the count, 3.
  partial.erase(library[1].id);
  EXPECT_EQ(insertionIndex(library, library[2].id, partial, 100), 3);
}

TEST(LibrarySidebarRules, InsertionLineAndTargetFollowTheDrag) {
  const StickerLibrary library = threeGroups();
  const auto headerFrames = headers(library);
  const auto groupFrames = wholeGroups(library);
  struct Case {
    std::size_t dragged;
    long long index;
    std::optional<double> line;
    std::optional<std::size_t> target;
  };
  // An index equal to the dragged group's position or one past it leaves the order as it is, hence
  // no line. The target is the group at the index, or the last group when the index is the count.
  const Case cases[] = {
      {1, 1, std::nullopt, 1},  // its own slot: no line, but the group itself is the target
      {1, 2, std::nullopt, 2},  // the slot after it moves nothing either
      {0, 2, 216.0 - 20, 2},    // before C: C's header top minus 20
      {0, 3, 304.0 + 20, 2},    // the end: the last group's bottom plus 20; the last is the target
      {2, 0, 16.0 - 20, 0},
  };
  for (const Case& c : cases) {
    const GroupReorderDrag drag{library[c.dragged].id, c.index};
    EXPECT_EQ(insertionLineY(library, drag, headerFrames, groupFrames), c.line)
        << c.dragged << " to " << c.index;
    // Asking about each group in turn also proves that the others are not marked as targets.
    for (std::size_t i = 0; i < library.size(); ++i) {
      EXPECT_EQ(isReorderTarget(library, drag, library[i].id), c.target == i)
          << c.dragged << " to " << c.index << ", group " << i;
    }
  }
  // Without both halves of the drag, or without the frame it needs, there is no line.
  EXPECT_EQ(insertionLineY(library, {library[0].id, std::nullopt}, headerFrames, groupFrames),
            std::nullopt);
  EXPECT_FALSE(isReorderTarget(library, {std::nullopt, 0}, library[0].id));
  // The group frames are there, but a line before C is placed from C's header, which is missing
  // here.
  EXPECT_EQ(insertionLineY(library, {library[0].id, 2}, {}, groupFrames), std::nullopt);
}

TEST(LibrarySidebarRules, DropsAcceptLibraryFilesOnly) {
  // The extension decides, whatever its case; the false passed below says that the path is not a
  // folder.
  const std::pair<QString, DroppedItemKind> cases[] = {
      {"/p/a.png", DroppedItemKind::file},     {"/p/A.PNG", DroppedItemKind::file},
      {"/p/b.jpeg", DroppedItemKind::file},    {"/p/c.heic", DroppedItemKind::file},
      {"/p/d.svg", DroppedItemKind::file},     {"/p/e.glim", DroppedItemKind::file},
      {"/p/f.glimlib", DroppedItemKind::file}, {"/p/g.txt", DroppedItemKind::ignored},
      {"/p/h.tif", DroppedItemKind::ignored},  {"/p/noextension", DroppedItemKind::ignored},
      {"", DroppedItemKind::ignored},
  };
  for (const auto& [path, kind] : cases)
    EXPECT_EQ(droppedItemKind(path, false), kind) << path.toStdString();
  // The folder flag wins over an extension that would be accepted on a file.
  EXPECT_EQ(droppedItemKind("/p/folder.png", true), DroppedItemKind::ignored)
      << "folders are ignored";

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/p/a.png"), QUrl("https://example.org/b.png")});
  EXPECT_EQ(droppedFilePaths(data), QStringList{"/p/a.png"}) << "web links are not files";
}

TEST(LibrarySidebarRules, ADroppedStickerIsReadFromItsTypeOrFromText) {
  const Uuid id = Uuid::random();
  const QString text = QString::fromStdString(id.text());
  EXPECT_EQ(droppedStickerID(*stickerDragMimeData(id)), id);

  QMimeData padded;
  padded.setText("  " + text + "\n");
  EXPECT_EQ(droppedStickerID(padded), id);
  QMimeData lower;
  // The id's own text is in upper case, so this shows that reading it back ignores case.
  lower.setText(text.toLower());
  EXPECT_EQ(droppedStickerID(lower), id);
  QMimeData notAnID;
  notAnID.setText("hello");
  EXPECT_EQ(droppedStickerID(notAnID), std::nullopt);
  QMimeData badType;
  // The text beside it is a valid id, yet it is not used as a fallback once the sticker type is
  // there.
  badType.setData(PlacementClip::kStickerIDMimeType, "nonsense");
  badType.setText(text);
  EXPECT_EQ(droppedStickerID(badType), std::nullopt) << "the sticker type decides when present";
}

TEST(LibrarySidebarRules, WordingAndDoubleClickPositions) {
  EXPECT_EQ(importMenuTooltip(true), "Import stickers");
  EXPECT_EQ(importMenuTooltip(false), "Import images");
  EXPECT_EQ(emptyLibraryTitle(true), "No stickers yet");
  EXPECT_EQ(emptyLibraryTitle(false), "No images yet");
  EXPECT_EQ(stickerThumbTooltip("Cat"), "Cat - double-click to add");
  EXPECT_EQ(importProgressText(0, 200, 0), "Importing 0 of 200");
  // The 7 includes the 2 that failed: the first number counts files dealt with, not files
  // imported.
  EXPECT_EQ(importProgressText(7, 9, 2), "Importing 7 of 9 \u00B7 2 failed");
  EXPECT_EQ(importWaitingText({}), "");
  EXPECT_EQ(importWaitingText({"/share/a.png"}), "Waiting for a.png, which does not answer");
  EXPECT_EQ(importWaitingText({"/share/a.png", "/share/b.png"}),
            "Waiting for 2 files that do not answer: a.png, b.png");
  // Three names are spelled out at most, and the remaining 5 - 3 = 2 are given as a number.
  EXPECT_EQ(importWaitingText({"/s/a.png", "/s/b.png", "/s/c.png", "/s/d.png", "/s/e.png"}),
            "Waiting for 5 files that do not answer: a.png, b.png, c.png and 2 more");
  // The second argument is the number of copies already placed. The centre of 384 by 672 is (192,
  // 336), and two copies push the next one 10 per copy both ways, to (212, 356).
  EXPECT_EQ(nextPlacementCentre({384, 672}, 0), (Point{192, 336}));
  EXPECT_EQ(nextPlacementCentre({384, 672}, 2), (Point{212, 356}));
}

TEST(LibraryGroupsLayout, GridAdaptsAndHitsFindCards) {
  struct Case {
    double width;
    int columns;
    double cell;
  };
  // Cells are 112 to 140 wide with gaps of 8. Two columns need 2 * 112 + 8 = 232; at 244 they
  // share 236 and get 118 each; at 300 they would get 146 and are held to 140; at 400 three
  // columns get (400 - 16) / 3 = 128. A width of 100 still gets one full cell of 112.
  const Case cases[] = {{100, 1, 112}, {232, 2, 112}, {244, 2, 118}, {300, 2, 140}, {400, 3, 128}};
  for (const Case& c : cases) {
    EXPECT_EQ(LibraryGroupsLayout::gridColumns(c.width), std::make_pair(c.columns, c.cell))
        << c.width;
  }

  std::vector<StickerGroup> groups{StickerGroup{Uuid::random(), "A"},
                                   StickerGroup{Uuid::random(), "B"}};
  for (int i = 0; i < 5; ++i) groups[0].stickers.push_back(Sticker{.id = Uuid::random()});
  groups[1].stickers.push_back(Sticker{.id = Uuid::random()});
  const StickerLibrary library(groups);
  // 280 wide: a grid of 244 points, two columns of 118.
  const LibraryGroupsLayout open(library, {}, 280);
  const auto& a = open.groups()[0];
  EXPECT_EQ(a.header, QRectF(12, 16, 256, 49));
  EXPECT_EQ(a.thumbRect(0), QRectF(24, 16 + 49 + 14, 118, 118));
  // Card 3 is in the second row and column: one step right is 118 + 8 = 126, one step down 118 +
  // 12 = 130.
  EXPECT_EQ(a.thumbRect(3), QRectF(24 + 126, 79 + 130, 118, 118));
  // Five cards in two columns make three rows, and the frame ends with the last row, without
  // padding below it.
  EXPECT_EQ(a.frame.bottom(), 79 + 3 * 118 + 2 * 12);
  EXPECT_EQ(open.groups()[1].header.top(), a.frame.bottom() + 12);

  using Kind = LibraryGroupsLayout::Hit::Kind;
  EXPECT_EQ(open.hitTest({30, 20}), (LibraryGroupsLayout::Hit{Kind::header, 0, 0}));
  EXPECT_EQ(open.hitTest(a.thumbRect(4).center()), (LibraryGroupsLayout::Hit{Kind::thumb, 0, 4}));
  EXPECT_EQ(open.hitTest({a.thumbRect(0).right() + 4, a.thumbRect(0).center().y()}).kind,
            Kind::none)
      << "the gap between cards";
  // Card 4 fills the left column, 24 to 142; x = 200 falls in the right one, 150 to 268, which has
  // no card in this row.
  EXPECT_EQ(open.hitTest({200, a.thumbRect(4).center().y()}).kind, Kind::none)
      << "the empty half of the last row";
  EXPECT_EQ(open.groupAt({30, a.frame.bottom() + 6}), std::nullopt) << "between groups";

  std::vector<std::size_t> visible;
  // The band is 10 high and starts just inside the second row, so the rows above and below it must
  // not be visited.
  open.forEachThumb(
      QRectF(0, a.thumbRect(2).top() + 1, 280, 10),
      [&](std::size_t, std::size_t index, const QRectF&) { visible.push_back(index); });
  EXPECT_EQ(visible, (std::vector<std::size_t>{2, 3}));

  // The folded group ends with its header at 65, so the next header spans 77 to 126 and takes the
  // point at y = 100.
  const LibraryGroupsLayout closed(library, {groups[0].id}, 280);
  EXPECT_EQ(closed.groups()[0].frame, closed.groups()[0].header);
  EXPECT_EQ(closed.hitTest({30, 100}).kind, Kind::header) << "the next group moved up";
}

}  // namespace
}  // namespace glimra

/*
 * Drives the real sidebar widget with mouse, key, drag and drop events and checks what reaches the
 * library, the sheet, the undo stack and the screen. The fixture builds the sidebar on the state
 * and manager of its base fixture; tests put groups straight into the state, let the event loop
 * run so that the list lays itself out, and then take click points from that layout. Thumbnails,
 * imports and background removal finish later, so tests poll for them up to a time limit, and
 * dialogs are answered from a script set before the action is triggered. The last two tests save
 * pictures for a person to look at and are skipped unless their environment variables are set.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager_fixture.h"
#include "platform/app_pools.h"
#include "platform/source_reads.h"
#include "platform/undo_manager.h"
#include "support/event_wait.h"
#include "support/focus_ring_probe.h"
#include "support/held_reads.h"
#include "ui/kit/appearance.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/themed_label.h"
#include "ui/kit/work_badge.h"
#include "ui/mainwindow/library_empty_state.h"
#include "ui/mainwindow/library_import_progress_row.h"
#include "ui/mainwindow/library_sidebar_header.h"
#include "ui/mainwindow/library_sidebar_rules.h"
#include "ui/mainwindow/library_sidebar_view.h"

namespace glimra::testing {
namespace {

// Looks at the menu's own entries, not inside submenus, and returns null when no title matches.
// Most callers use the result unchecked, so the title must be one the menu has.
QAction* actionTitled(const QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions()) {
    if (action->text() == title) return action;
  }
  return nullptr;
}

// Keeps the menu's order and leaves separators out, so that tests can compare the whole list of
// entries.
QStringList titles(const QMenu& menu) {
  QStringList result;
  for (QAction* action : menu.actions()) {
    if (!action->isSeparator()) result.push_back(action->text());
  }
  return result;
}

// A sidebar on a library manager with its own state, data folder and scripted dialogs,
// shown at the width of the main window's pane.
struct SidebarFixture : LibraryFixture {
  // The sidebar is handed undo and cuts, so both are declared before it and are destroyed after
  // it.
  UndoManager undo;
  DeferredCutResolver cuts{nullptr};
  std::unique_ptr<LibrarySidebarView> sidebar;

  SidebarFixture() {
    sidebar = std::make_unique<LibrarySidebarView>(WindowContext{*state, *manager, undo, cuts});
    sidebar->resize(280, 760);
    sidebar->show();
    // Clicks, grabs and focus in the tests count on a window that is really on screen, so the
    // constructor waits for that.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sidebar.get()));
  }
  // The cache's worker may not decode after the test's application has gone: the loads the
  // sidebar started end first.
  ~SidebarFixture() override {
    QElapsedTimer waited;
    waited.start();
    while (!list().areThumbnailsSettled() && waited.elapsed() < kEventWaitCap.count()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(list().areThumbnailsSettled());
    // Destroyed here, while the base fixture's state and manager, which the sidebar works on,
    // still exist. The check above does not stop the destructor, so this runs even when the wait
    // timed out.
    sidebar.reset();
  }

  LibraryGroupList& list() const { return *sidebar->groupList(); }

  // A group of stickers, one per colour, each with a small PNG file of that colour (a
  // transparent colour: a sticker without an image file).
  Uuid addGroup(const std::string& name, const std::vector<QColor>& colours) {
    StickerGroup group{Uuid::random(), name};
    for (const QColor& colour : colours) {
      // The sticker's name is also its file name: group "Dots" gives Dots0.png, Dots1.png and so
      // on. A second group of the same name therefore reuses the same paths and writes over those
      // files.
      Sticker sticker{.id = Uuid::random(), .name = name + std::to_string(group.stickers.size())};
      if (colour.alpha() > 0) {
        QImage image(60, 60, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = folder.filePath(QString::fromStdString(sticker.name) + ".png");
        writeImage(path, image, "png");
        sticker.fileURL = path.toStdString();
      }
      group.stickers.push_back(sticker);
    }
    // The group goes into the state directly, without the undo manager, so adding one leaves
    // nothing to undo. The list has its new layout only after the settling that follows.
    state->updateLibrary([&](std::vector<StickerGroup>& groups) { groups.push_back(group); });
    settle();
    return group.id;
  }

  // Two passes, so that work queued while the first one runs gets its turn as well. Call this
  // after a change to the library or the size and before reading positions from the layout.
  void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  // The reference leads into the state's library. Copy the sticker or its id when it has to be
  // compared or used after the library changes.
  const StickerGroup& group(std::size_t index) const { return state->library().at(index); }
  const Sticker& sticker(std::size_t g, std::size_t index) const {
    return group(g).stickers.at(index);
  }
  // In the list's own coordinates, which do not depend on how far the pane is scrolled; the list,
  // not the pane, is the widget these points are sent to.
  QPoint thumbCentre(std::size_t g, std::size_t index) {
    return list().groupsLayout().groups().at(g).thumbRect(index).center().toPoint();
  }
  QPoint headerPoint(std::size_t g) {
    const QRectF header = list().groupsLayout().groups().at(g).header;
    return QPointF(header.left() + 40, header.center().y()).toPoint();
  }

  // Puts the sticker on the sheet through the state, not through the sidebar, so a test can have a
  // placement before it does anything with the list.
  void placeOnSheet(const Uuid& stickerID) {
    state->updatePlacements([&](std::vector<Placement>& placements) {
      placements.push_back(Placement{Uuid::random(), stickerID, {100, 100}, {50, 50}});
    });
  }

  std::vector<std::string> groupNames() const { return LibraryFixture::groupNames(); }

  // Drops the files on the widget at the point, as the platform delivers a drop.
  void dropFiles(QWidget& target, QPoint at, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.push_back(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    drop(target, at, data);
  }
  // Enter, move and drop, as the platform delivers a drag: the application delivers a drop
  // only to the widget that accepted the drag's entry.
  void drop(QWidget& target, QPoint at, const QMimeData& data) {
    // sendEvent delivers an event before it returns, so the events can safely point at mime data
    // that lives on the caller's stack.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &move);
    QDropEvent event(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
  }
  void waitForImports() {
    // The import has to be under way when this is called: if scanning had not begun, the wait
    // would end at once and the test would look at an unchanged library.
    QTRY_VERIFY_WITH_TIMEOUT(!manager->isScanning(), kEventWaitCapMs);
    settle();
  }
};

TEST_F(SidebarFixture, ThumbnailsShowTheirImagesFromTheCache) {
  addGroup("Dots", {Qt::red, Qt::transparent, QColor(0, 0, 255)});
  EXPECT_FALSE(sidebar->showsEmptyState());
  // The count includes the sticker that has no image file.
  EXPECT_EQ(sidebar->header()->countBadge()->text(), "3");
  EXPECT_TRUE(sidebar->header()->countBadge()->isVisible());

  // Grabs the list afresh on each call, so the polling comparisons below see a thumbnail as soon
  // as it has been loaded and drawn.
  const auto pixelAt = [this](QPoint point) { return list().grab().toImage().pixelColor(point); };
  QTRY_COMPARE_WITH_TIMEOUT(pixelAt(thumbCentre(0, 0)), QColor(Qt::red), kEventWaitCapMs);
  QTRY_COMPARE_WITH_TIMEOUT(pixelAt(thumbCentre(0, 2)), QColor(0, 0, 255), kEventWaitCapMs);
  EXPECT_NE(pixelAt(thumbCentre(0, 1)), QColor(Qt::red)) << "no file: the dashed placeholder";

  // A file rewritten in place shows its new image.
  QImage green(60, 60, QImage::Format_ARGB32);
  green.fill(Qt::green);
  // Waits for more than a second, so the rewritten file gets a different time even where file
  // times are kept in whole seconds. Nothing else announces the rewrite to the sidebar.
  QTest::qWait(1100);  // a new modification time
  writeImage(QString::fromStdString(*sticker(0, 0).fileURL), green, "png");
  QTRY_COMPARE_WITH_TIMEOUT(pixelAt(thumbCentre(0, 0)), QColor(Qt::green), kEventWaitCapMs);
}

// The drag's picture is the one its card shows: the drag begins on the window's thread, which
// reads no image file (one on a share that stalls would hold the window). A file gone since the
// card showed it still drags with the card's picture.
TEST_F(SidebarFixture, DraggingAThumbnailCarriesTheStickerID) {
  addGroup("Dots", {Qt::red, Qt::transparent});
  struct Dragged {
    QByteArray stickerType;
    QString text;
    QImage preview;
  };
  std::vector<Dragged> drags;
  // Takes the place of running the drag, which would block in the platform's own loop until a
  // drop. What the checks need is copied out, because the drag is only lent for the call.
  list().setDragRunner([&drags](QDrag& drag) {
    drags.push_back({drag.mimeData()->data("com.glimra.sticker-id"), drag.mimeData()->text(),
                     drag.pixmap().toImage()});
  });
  const auto pixelAt = [this](QPoint point) { return list().grab().toImage().pixelColor(point); };
  QTRY_COMPARE_WITH_TIMEOUT(pixelAt(thumbCentre(0, 0)), QColor(Qt::red), kEventWaitCapMs);
  const QString file = QString::fromStdString(*sticker(0, 0).fileURL);
  // Moved away after the card has shown red, so a red preview below can come only from the picture
  // the card already has.
  ASSERT_TRUE(QFile::rename(file, file + ".gone"));

  // Card 0 has a picture and card 1 has none. The move of 30 points is far enough to count as a
  // drag, and the release ends the gesture before the next press.
  for (std::size_t index : {0u, 1u}) {
    const QPoint start = thumbCentre(0, index);
    QTest::mousePress(&list(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(&list(), start + QPoint(30, 0));
    QTest::mouseRelease(&list(), Qt::LeftButton, Qt::NoModifier, start + QPoint(30, 0));
  }
  ASSERT_EQ(drags.size(), 2u);
  const QString first = QString::fromStdString(sticker(0, 0).id.text());
  EXPECT_EQ(drags[0].stickerType, first.toUtf8());
  EXPECT_EQ(drags[0].text, first);
  // Pins the id's text to upper case, the form in which both the sticker type and the plain text
  // carry it.
  EXPECT_EQ(first, first.toUpper());
  EXPECT_EQ(drags[0].preview.size(), QSize(96, 96));
  EXPECT_EQ(drags[0].preview.pixelColor(48, 48), QColor(Qt::red)) << "the card's picture";
  EXPECT_TRUE(drags[1].preview.isNull()) << "no file: the platform's own drag image";
  // The id is that of the second drag, the latest one.
  EXPECT_EQ(manager->activeStickerDragID, sticker(0, 1).id);
  EXPECT_EQ(state->selectedLibraryStickerID(), std::nullopt) << "a drag is not a click";
}

TEST_F(SidebarFixture, ClickSelectsAndDoubleClicksPlaceCopiesDownTheDiagonal) {
  addGroup("Dots", {Qt::red, Qt::blue});
  // A different sticker is placed and selected first, to show that a click in the library clears
  // the sheet's selection and that this placement does not shift the first copy of sticker 0 from
  // the centre.
  placeOnSheet(sticker(0, 1).id);
  state->setSelection({state->placements().front().id});

  QTest::mouseClick(&list(), Qt::LeftButton, Qt::NoModifier, thumbCentre(0, 0));
  EXPECT_TRUE(state->selection().empty());
  EXPECT_EQ(state->selectedLibraryStickerID(), sticker(0, 0).id);

  const Uuid id = sticker(0, 0).id;
  // The copies already on the sheet set the offset: the first lands on the centre, the second 10
  // and the third 20 to the right and down.
  for (int copy = 0; copy < 3; ++copy)
    QTest::mouseDClick(&list(), Qt::LeftButton, Qt::NoModifier, thumbCentre(0, 0));
  std::vector<Point> centres;
  for (const Placement& placement : state->placements()) {
    if (placement.stickerID == id) centres.push_back(placement.position);
  }
  const double w = state->sheetWidthPx(), h = state->sheetHeightPx();
  EXPECT_EQ(centres, (std::vector<Point>{
                         {w / 2, h / 2}, {w / 2 + 10, h / 2 + 10}, {w / 2 + 20, h / 2 + 20}}));
  EXPECT_TRUE(undo.canUndo());

  state->setLayoutLocked(true);
  QTest::mouseDClick(&list(), Qt::LeftButton, Qt::NoModifier, thumbCentre(0, 0));
  // Four is the one placed at the start plus the three copies.
  EXPECT_EQ(state->placements().size(), 4u) << "a locked layout places nothing";
}

// The cards are one Tab stop: the arrows move the focus from card to card, across groups by
// way of their headers and into sight, Return places the focused sticker as a double click
// does, Space selects it, and the menu key opens its menu.
TEST_F(SidebarFixture, TheCardsTakeTheFocusTheArrowsMoveItReturnPlacesAndTheMenuKeyOpensItsMenu) {
  addGroup("Dots", {Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::cyan});
  addGroup("More", {Qt::magenta, Qt::gray});
  sidebar->resize(360, 320);
  settle();
  // The steps below are written for two columns: five cards lie as 0 1, 2 3 and a lone 4.
  ASSERT_EQ(list().groupsLayout().groups().at(0).columns, 2);
  EXPECT_EQ(sidebar->scrollArea()->focusPolicy(), Qt::NoFocus) << "the pane is no stop";
  ASSERT_TRUE(list().focusPolicy() & Qt::TabFocus);
  // A widget has the keyboard focus only in the active window, so without this the hasFocus()
  // checks would fail.
  QApplication::setActiveWindow(sidebar.get());
  list().setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(list().hasFocus());
  EXPECT_EQ(list().focusedSticker(), sticker(0, 0).id) << "the first card";

  struct Step {
    Qt::Key key;
    std::size_t group, index;
  };
  // Between two groups' rows the keys stop at the second group's header.
  constexpr std::size_t header = SIZE_MAX;
  // Down from card 3 goes to 4, since the last row has no right-hand card, and Left from 4 goes
  // back in reading order to 3. Up on the first header stays there. A header does not remember the
  // column: Up from card 1 and then Down leads to card 0.
  const Step steps[] = {{Qt::Key_Right, 0, 1},     {Qt::Key_Down, 0, 3},    {Qt::Key_Down, 0, 4},
                        {Qt::Key_Down, 1, header}, {Qt::Key_Down, 1, 0},    {Qt::Key_Up, 1, header},
                        {Qt::Key_Up, 0, 4},        {Qt::Key_Left, 0, 3},    {Qt::Key_Up, 0, 1},
                        {Qt::Key_Up, 0, header},   {Qt::Key_Up, 0, header}, {Qt::Key_Down, 0, 0},
                        {Qt::Key_Right, 0, 1}};
  QScrollBar* scroll = sidebar->scrollArea()->verticalScrollBar();
  for (const Step& step : steps) {
    QTest::keyClick(&list(), step.key);
    const LibraryGroupsLayout::Group& slot = list().groupsLayout().groups().at(step.group);
    if (step.index == header) {
      ASSERT_EQ(list().focusedGroup(), group(step.group).id) << step.key << " to " << step.group;
    } else {
      ASSERT_FALSE(list().focusedGroup());
      ASSERT_EQ(list().focusedSticker(), sticker(step.group, step.index).id)
          << step.key << " to " << step.group << "/" << step.index;
    }
    // The visible part of the list is a rectangle as high as the viewport that starts at the
    // scroll value. The whole header or card has to lie within it, not just its centre.
    const QRect focused =
        (step.index == header ? slot.header : slot.thumbRect(step.index)).toRect();
    EXPECT_TRUE(
        QRect(0, scroll->value(), list().width(), sidebar->scrollArea()->viewport()->height())
            .contains(focused))
        << "the focused header or card is in sight";
  }
  // The steps ended on card 1, having placed nothing; one more Down reaches card 3, which Return
  // then places.
  EXPECT_TRUE(state->placements().empty());
  QTest::keyClick(&list(), Qt::Key_Down);
  QTest::keyClick(&list(), Qt::Key_Return);
  ASSERT_EQ(state->placements().size(), 1u);
  EXPECT_EQ(state->placements().front().stickerID, sticker(0, 3).id);
  EXPECT_TRUE(undo.canUndo());
  QTest::keyClick(&list(), Qt::Key_Space);
  EXPECT_EQ(state->selectedLibraryStickerID(), sticker(0, 3).id);
  EXPECT_TRUE(state->selection().empty());

  // The menu key opens the focused card's menu, below the card, wherever the pointer is.
  QStringList shown;
  QPoint shownAt;
  // Queued before the menu is opened, because sending the menu key does not return until the menu
  // has closed. The callback runs while the menu is up, notes its entries and place, and closes
  // it; otherwise the test would hang.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    shown = titles(*menu);
    shownAt = menu->pos();
    menu->close();
  });
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), list().mapToGlobal(QPoint()));
  QApplication::sendEvent(&list(), &menuKey);
  EXPECT_TRUE(shown.contains("Remove from Library")) << shown.join(", ").toStdString();
  const QRectF card = list().groupsLayout().groups().at(0).thumbRect(3);
  // One pixel of slack covers the rounding of the card's bottom edge.
  EXPECT_GE(shownAt.y(), list().mapToGlobal(card.bottomLeft().toPoint()).y() - 1);
}

// A group's header takes the keys too: Space and Return fold and unfold it, Left folds and
// Right unfolds it, a folded group's header leads straight to the next, the menu key opens the
// group's menu, and with every group folded the list is still a Tab stop, with its ring on the
// first header.
TEST_F(SidebarFixture, TheKeysFoldAndUnfoldAGroupFromItsHeader) {
  addGroup("Dots", {Qt::red, Qt::blue, Qt::green});
  addGroup("More", {Qt::magenta, Qt::gray});
  addGroup("Last", {Qt::cyan});
  sidebar->resize(360, 420);
  settle();
  QApplication::setActiveWindow(sidebar.get());
  list().setFocus(Qt::TabFocusReason);
  // Tab puts the focus on the first card, and one step up from there is the first group's header.
  QTest::keyClick(&list(), Qt::Key_Up);
  ASSERT_EQ(list().focusedGroup(), group(0).id);
  // The list keeps the folded groups by id, so a group counts as open when its id is not in that
  // set.
  const auto expanded = [&](std::size_t index) {
    return !list().collapsed().contains(group(index).id);
  };
  QTest::keyClick(&list(), Qt::Key_Space);
  EXPECT_FALSE(expanded(0));
  QTest::keyClick(&list(), Qt::Key_Return);
  EXPECT_TRUE(expanded(0));
  QTest::keyClick(&list(), Qt::Key_Left);
  EXPECT_FALSE(expanded(0));
  QTest::keyClick(&list(), Qt::Key_Down);
  EXPECT_EQ(list().focusedGroup(), group(1).id) << "past the folded group's cards";
  // The focus is on the second header: Left folds that group, and Down then skips its cards and
  // stops at the third header.
  QTest::keyClick(&list(), Qt::Key_Left);
  QTest::keyClick(&list(), Qt::Key_Down);
  EXPECT_EQ(list().focusedGroup(), group(2).id);
  QTest::keyClick(&list(), Qt::Key_Up);
  // Back on the second header, Right unfolds the group, which gives Down a card to go to. Focus is
  // on a header or on a card, so focusedGroup() is empty afterwards.
  QTest::keyClick(&list(), Qt::Key_Right);
  EXPECT_TRUE(expanded(1));
  QTest::keyClick(&list(), Qt::Key_Down);
  EXPECT_EQ(list().focusedSticker(), sticker(1, 0).id);
  EXPECT_FALSE(list().focusedGroup());

  // Goes back up to the second header, so that the menu key asks for the group's menu and not a
  // card's.
  QTest::keyClick(&list(), Qt::Key_Up);
  QStringList shown;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    shown = titles(*menu);
    menu->close();
  });
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), list().mapToGlobal(QPoint()));
  QApplication::sendEvent(&list(), &menuKey);
  EXPECT_TRUE(shown.contains("Remove Group")) << shown.join(", ").toStdString();

  // With no card left to take the focus, the list must keep its Tab stop through the headers
  // alone.
  for (std::size_t index = 0; index < 3; ++index) list().setExpanded(group(index).id, false);
  settle();
  list().clearFocus();
  EXPECT_TRUE(list().focusPolicy() & Qt::TabFocus) << "the headers still take the keys";
  EXPECT_TRUE(widgetsWithoutFocusRing(*sidebar).isEmpty());
}

// Home and End take the keys to the first and last card, Page Up and Down a pane's height
// along the column; the pane follows the card. Tab out of the list, either way, leaves the
// pane where it is.
TEST_F(SidebarFixture, HomeEndAndThePageKeysMoveAlongTheCardsAndTabLeavesThePaneWhereItIs) {
  // Transparent colours give stickers without files, so nothing has to be written or loaded.
  // Thirty of them in two columns make 15 rows, more than the pane shows.
  addGroup("Many", std::vector<QColor>(30, Qt::transparent));
  addGroup("Last", std::vector<QColor>(5, Qt::transparent));
  sidebar->resize(360, 420);
  settle();
  const int columns = list().groupsLayout().groups().at(0).columns;
  ASSERT_EQ(columns, 2);
  QApplication::setActiveWindow(sidebar.get());
  list().setFocus(Qt::TabFocusReason);
  QScrollBar* scroll = sidebar->scrollArea()->verticalScrollBar();
  // Gives the focused card's place in the first group, or -1 when the focus is on a header or in
  // the other group.
  const auto index = [&] {
    const auto& stickers = group(0).stickers;
    const auto found = std::find_if(stickers.begin(), stickers.end(), [&](const Sticker& s) {
      return s.id == list().focusedSticker();
    });
    return found == stickers.end() ? -1 : static_cast<int>(found - stickers.begin());
  };
  // Looks the focused card up in both groups and checks that it lies wholly within the visible
  // part. False when no card has the focus.
  const auto inSight = [&] {
    const QRect viewport(0, scroll->value(), list().width(),
                         sidebar->scrollArea()->viewport()->height());
    for (std::size_t g = 0; g < 2; ++g) {
      for (std::size_t i = 0; i < group(g).stickers.size(); ++i) {
        if (sticker(g, i).id == list().focusedSticker()) {
          return viewport.contains(list().groupsLayout().groups().at(g).thumbRect(i).toRect());
        }
      }
    }
    return false;
  };

  QTest::keyClick(&list(), Qt::Key_End);
  EXPECT_EQ(list().focusedSticker(), sticker(1, 4).id) << "the last card of the last group";
  EXPECT_TRUE(inSight());
  QTest::keyClick(&list(), Qt::Key_Home);
  EXPECT_EQ(list().focusedSticker(), sticker(0, 0).id);
  EXPECT_TRUE(inSight());
  // Moves to card 1 first, so that paging starts in the right column and a slip to the left one
  // would show.
  QTest::keyClick(&list(), Qt::Key_Right);
  QTest::keyClick(&list(), Qt::Key_PageDown);
  const int paged = index();
  const LibraryGroupsLayout::Group& many = list().groupsLayout().groups().at(0);
  const double moved = many.thumbRect(paged).center().y() - many.thumbRect(1).center().y();
  const double page = sidebar->scrollArea()->viewport()->height();
  // A page goes as many whole rows down as fit in the pane's height, and one more row would be too
  // far. With rows 130 apart and a pane 300 high, that would be two rows: 260 fits and 390 does
  // not.
  EXPECT_LE(moved, page);
  EXPECT_GT(moved + many.cell + LibraryGroupsLayout::kRowSpacing, page) << "a whole page down";
  EXPECT_EQ(paged % columns, 1) << "in the same column";
  EXPECT_TRUE(inSight());
  QTest::keyClick(&list(), Qt::Key_PageDown);
  EXPECT_GT(index(), paged);
  QTest::keyClick(&list(), Qt::Key_PageUp);
  EXPECT_EQ(index(), paged) << "back the same way";
  QTest::keyClick(&list(), Qt::Key_PageUp);
  EXPECT_EQ(index(), 1);

  for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
    // Scrolled to the end so that the last card can be clicked, which gives the list the focus
    // back after the previous round.
    scroll->setValue(scroll->maximum());
    QTest::mouseClick(&list(), Qt::LeftButton, {}, thumbCentre(1, 4));
    ASSERT_TRUE(list().hasFocus());
    const int place = scroll->value();
    // At the very top a pane that jumps to the start would go unnoticed, so the place has to be
    // further down.
    ASSERT_GT(place, 0);
    QTest::keyClick(&list(), key);
    EXPECT_FALSE(list().hasFocus());
    EXPECT_EQ(scroll->value(), place) << key;
  }
}

// The import menu's button opens its menu on Return as on Space.
TEST_F(SidebarFixture, ReturnOpensTheImportMenu) {
  QApplication::setActiveWindow(sidebar.get());
  ImportMenuButton* button = sidebar->header()->importButton();
  button->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(button->hasFocus());
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    bool opened = false;
    // Runs while the key press is held up by the open menu. It closes whatever menu it finds, even
    // the wrong one, so that a failure is reported instead of blocking the test.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      opened = menu == sidebar->header()->importMenu();
      if (menu != nullptr) menu->close();
    });
    QTest::keyClick(button, key);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened) << key;
  }
}

TEST_F(SidebarFixture, ClearLibraryAsksFirst) {
  QMenu& menu = *sidebar->header()->importMenu();
  EXPECT_EQ(titles(menu), (QStringList{"Add Folder...", "Add Files...", "Load Library...",
                                       "Save Library...", "Clear Library"}));
  EXPECT_FALSE(actionTitled(menu, "Clear Library")->isEnabled()) << "nothing to clear";
  EXPECT_FALSE(actionTitled(menu, "Save Library...")->isEnabled());

  addGroup("Dots", {Qt::red, Qt::blue});
  EXPECT_TRUE(actionTitled(menu, "Clear Library")->isEnabled());
  // An answer is the index of a button in the alert: 0 is Clear Library and 1 is Cancel. It has to
  // be set before the action is triggered.
  dialogs.alertAnswers = {AlertAnswer{1}};  // Cancel
  actionTitled(menu, "Clear Library")->trigger();
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].buttons, (QStringList{"Clear Library", "Cancel"}));
  EXPECT_EQ(state->library().size(), 1u);

  dialogs.alertAnswers = {AlertAnswer{0}};
  actionTitled(menu, "Clear Library")->trigger();
  EXPECT_TRUE(state->library().empty());
  settle();
  EXPECT_TRUE(sidebar->showsEmptyState());
}

// Goes through the three situations for a whole group and for one sticker. An alert is expected
// just when a sticker to be removed has a placement, and cancelling leaves both the library and
// the sheet as they were.
TEST_F(SidebarFixture, RemovingAsksOnlyWhenTheSheetShowsTheStickers) {
  struct Case {
    const char* what;
    bool placed;
    std::optional<int> answer;  // the alert's button, or no alert expected
    bool removed;
  };
  const Case cases[] = {
      {"not on the sheet", false, std::nullopt, true},
      {"placed, cancelled", true, 1, false},
      {"placed, confirmed", true, 0, true},
  };
  for (const bool wholeGroup : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(wholeGroup ? "group " : "sticker ") + c.what);
      // Starts each case from an empty library and sheet and forgets earlier alerts, so that the
      // count below belongs to this case alone.
      state->setLibrary({});
      state->setPlacements({});
      dialogs.alerts.clear();
      addGroup("Dots", {Qt::red, Qt::blue});
      if (c.placed) placeOnSheet(sticker(0, 1).id);
      if (c.answer) dialogs.alertAnswers = {AlertAnswer{*c.answer}};
      // Copied now, because the sticker is gone from the library by the time it is checked.
      const Uuid stickerID = sticker(0, 1).id;

      // The menu is taken from the list without being popped up, so its action can be triggered
      // directly and no nested loop is involved.
      auto menu = wholeGroup ? list().groupMenu(0) : list().stickerMenu(0, 1);
      actionTitled(*menu, wholeGroup ? "Remove Group" : "Remove from Library")->trigger();
      EXPECT_EQ(dialogs.alerts.size(), c.answer ? 1u : 0u);
      EXPECT_EQ(state->library().contains(stickerID), !c.removed);
      // Holds in all three cases: unplaced leaves the sheet empty as it was, cancelled keeps the
      // one placement, and confirmed takes the placement away with its sticker.
      EXPECT_EQ(state->placements().empty(), c.removed);
    }
  }
}

TEST_F(SidebarFixture, StickerMenuOffersTheOtherGroupsAndRetraceOnlyWithAFile) {
  addGroup("A", {Qt::red, Qt::transparent});
  // With a single group there is nowhere to move the sticker, so the menu has no Move to Group
  // entry at all. Sticker 1 has no file, which is why retracing is disabled.
  auto single = list().stickerMenu(0, 1);
  EXPECT_EQ(titles(*single), (QStringList{"Rename\u2026", "Save as .glim\u2026", "Retrace Cut Path",
                                          "Remove from Library"}));
  EXPECT_FALSE(actionTitled(*single, "Retrace Cut Path")->isEnabled());

  addGroup("B", {Qt::blue});
  addGroup("C", {Qt::green});
  auto menu = list().stickerMenu(1, 0);
  EXPECT_TRUE(actionTitled(*menu, "Retrace Cut Path")->isEnabled());
  QMenu* move = actionTitled(*menu, "Move to Group")->menu();
  ASSERT_NE(move, nullptr);
  // The sticker's own group, B, is left out of the choices.
  EXPECT_EQ(titles(*move), (QStringList{"A", "C"}));
  actionTitled(*move, "A")->trigger();
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"A", "C"})) << "B emptied and went";
  EXPECT_EQ(group(0).stickers.size(), 3u);
}

TEST_F(SidebarFixture, DraggingAHeaderReordersTheGroups) {
  for (const char* name : {"A", "B", "C"}) addGroup(name, {Qt::red});
  // Folded groups are as high as their headers, which puts the three headers close together.
  for (const StickerGroup& g : state->library()) list().setExpanded(g.id, false);
  settle();

  // A press that moves less than 4 points is a click: it opens the group.
  QTest::mousePress(&list(), Qt::LeftButton, Qt::NoModifier, headerPoint(0));
  QTest::mouseMove(&list(), headerPoint(0) + QPoint(0, 2));
  QTest::mouseRelease(&list(), Qt::LeftButton, Qt::NoModifier, headerPoint(0) + QPoint(0, 2));
  EXPECT_FALSE(list().collapsed().contains(group(0).id));
  list().setExpanded(group(0).id, false);
  settle();

  // Within its own slot: the next group is the target, no line, no change on release.
  QTest::mousePress(&list(), Qt::LeftButton, Qt::NoModifier, headerPoint(0));
  QTest::mouseMove(&list(), headerPoint(0) + QPoint(0, 10));
  // The dragged group is passed over when the index is worked out, so even over its own header A
  // gets 1, the slot before B. Moving A there changes nothing, which is why no undo step appears.
  EXPECT_EQ(list().reorderDrag().groupInsertIndex, 1);
  EXPECT_EQ(list().insertionLine(), std::nullopt);
  QTest::mouseRelease(&list(), Qt::LeftButton, Qt::NoModifier, headerPoint(0) + QPoint(0, 10));
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(undo.canUndo());

  // Below the last header's middle: to the end.
  const QPoint below = headerPoint(2) + QPoint(0, 10);
  QTest::mousePress(&list(), Qt::LeftButton, Qt::NoModifier, headerPoint(0));
  QTest::mouseMove(&list(), below);
  // The index counts the list with A still in it: 3 is the end, and once A has been taken out it
  // becomes the last of three.
  EXPECT_EQ(list().reorderDrag().groupInsertIndex, 3);
  EXPECT_EQ(list().insertionLine(), list().groupsLayout().groups()[2].frame.bottom() + 20);
  QTest::mouseRelease(&list(), Qt::LeftButton, Qt::NoModifier, below);
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_FALSE(list().reorderDrag().draggingGroupID);
  EXPECT_EQ(undo.undoActionName(), "Reorder Groups");
  undo.undo();
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(SidebarFixture, DroppedFilesAreImportedAndFoldersIgnored) {
  writeImage(input("one.png"), discOnTransparent(80, 80), "png");
  writeImage(input("TWO.PNG"), discOnTransparent(60, 80, Qt::blue), "png");
  writeBytes(input("notes.txt"), "not an image");
  writeImage(input("Shapes/square.png"), blobOnWhite(80, 80), "png");

  EXPECT_FALSE(sidebar->importFiles({input("notes.txt")})) << "nothing the library takes";
  EXPECT_FALSE(manager->isScanning());

  // The empty sidebar takes the drop anywhere.
  ASSERT_TRUE(sidebar->showsEmptyState());
  // Of the four items two are images the library takes; the text file and the folder are skipped
  // without stopping the others. The upper-case extension is accepted too.
  dropFiles(*sidebar, QPoint(140, 400),
            {input("one.png"), input("TWO.PNG"), input("notes.txt"), input("Shapes")});
  EXPECT_TRUE(manager->isScanning());
  waitForImports();
  std::vector<std::string> names = groupNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Imported Files"})) << "the dropped folder is ignored";
  const auto imported = state->library().groupIndexNamed("Imported Files");
  ASSERT_TRUE(imported);
  EXPECT_EQ(group(*imported).stickers.size(), 2u);

  // A file dropped on a group joins that group.
  writeImage(input("three.png"), discOnTransparent(70, 70, Qt::green), "png");
  addGroup("Shapes", {Qt::red});
  // Looked up by name, since the import has already made a group and the index is not a fixed one.
  const std::size_t target = *state->library().groupIndexNamed("Shapes");
  dropFiles(list(), headerPoint(target), {input("three.png")});
  waitForImports();
  // The group is looked up again after the import, and the new sticker is expected at its end.
  const std::vector<std::string> shapes = stickerNames(*state->library().groupIndexNamed("Shapes"));
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes.back(), "three");
}

// A drop from a share that stops answering holds only its own reads: more photos than the reads
// of the user's files have threads are dropped from it, every read that reaches the share held
// (as the share holds it), and a photo dropped from this machine afterwards still lands with its
// outline, and a layout opens, meanwhile. Once the share answers, the whole drop lands.
TEST_F(SidebarFixture, ADropFromAStalledShareHoldsNeitherALaterDropNorAnOpen) {
  const QString share = input("share");
  QStringList stalled;
  // Eight more files than the pool has threads: if the reads of the share could take the whole
  // pool, they would fill it and the local photo would find no thread.
  for (int i = 0; i < userFileReadPool().maxThreadCount() + 8; ++i) {
    stalled << writeImage(input(QString("share/photo-%1.png").arg(i)),
                          discOnTransparent(24, 20, QColor::fromHsv(i * 37 % 360, 200, 200)),
                          "png");
  }
  const QString local = writeImage(input("local.png"), discOnTransparent(40, 30), "png");
  const QString layout = input("Party.glimra");
  // Saving a layout asks for a preview, and this hands it fixed bytes in place of a rendered
  // sheet.
  state->sheetPreviewRenderer = [](const AppState&, int) {
    return [] { return std::optional<QByteArray>(QByteArray("preview")); };
  };
  ASSERT_TRUE(state->writeDocument(layout));
  // Set up after the files are written and before the drop, so that the first read of the share is
  // already held.
  HeldReadsOf reads(*manager, &LibraryManager::importReadBegins, share);

  dropFiles(*sidebar, QPoint(140, 400), stalled);
  // Waits until the share has as many held reads as it may have at once, so that the second drop
  // meets the stall at its worst.
  for (int read = 0; read < SourceReads::kReadsAtOnce; ++read)
    ASSERT_TRUE(reads.oneBegan(kEventWaitCapMs)) << "read " << read << " of the share";

  dropFiles(*sidebar, QPoint(140, 400), {local});
  // Being in the library is not enough: the photo has landed when its cut layers are there too,
  // which shows that the work after the read was not held up either.
  const auto hasLocal = [this] {
    const auto found = state->library().findSticker(
        [](const Sticker& sticker) { return sticker.name == "local"; });
    return found && !state->library().stickerAt(*found).cutLayers.empty();
  };
  QTRY_VERIFY_WITH_TIMEOUT(hasLocal(), kEventWaitCapMs);
  // The layout is opened while the drop is still stalled, and both waits pump the event loop so
  // that the results can arrive.
  const auto opened = start(state->openDocumentInBackground(layout, &undo));
  QTRY_VERIFY_WITH_TIMEOUT(opened->finished, kEventWaitCapMs);
  EXPECT_TRUE(opened->value.value_or(false));
  EXPECT_FALSE(reads.oneBegan()) << "the drop read more of the share at once than its own few";
  EXPECT_TRUE(manager->isScanning()) << "the stalled drop is still under way";

  // The held reads have to be released before waiting, or the import could not end.
  reads.letAllGo();
  waitForImports();
  const auto imported = state->library().groupIndexNamed("Imported Files");
  ASSERT_TRUE(imported);
  // The extra one is local.png, which is still in the library after the layout was opened.
  EXPECT_EQ(group(*imported).stickers.size(), static_cast<std::size_t>(stalled.size()) + 1);
}

TEST_F(SidebarFixture, TextNamingAStickerMovesItIntoTheGroupItIsDroppedOn) {
  addGroup("A", {Qt::red, Qt::blue});
  addGroup("B", {Qt::green});
  // Copied as an id, because sticker(0, 0) names another sticker once this one has moved.
  const Uuid moved = sticker(0, 0).id;
  QMimeData junk;
  junk.setText("hello");
  // Text that is not an id leaves the group as it was, with its one sticker.
  drop(list(), headerPoint(1), junk);
  EXPECT_EQ(group(1).stickers.size(), 1u);

  QMimeData text;
  // Blanks and the line break around the id are ignored. The sticker moves instead of being
  // copied: it goes to the end of the second group and the first is left with one.
  text.setText("  " + QString::fromStdString(moved.text()) + "\n");
  drop(list(), headerPoint(1), text);
  EXPECT_EQ(group(1).stickers.back().id, moved);
  EXPECT_EQ(group(0).stickers.size(), 1u);
}

TEST_F(SidebarFixture, ImportShowsHowFarItIsAndCancelStopsIt) {
  LibraryImportProgressRow& row = *sidebar->header()->importProgressRow();
  EXPECT_FALSE(row.isVisible()) << "no import, no row";
  {
    // Reports progress by hand, without files, for an import of 3. The import ends when this
    // object goes out of scope, which is what the check after the block relies on.
    ImportProgress::Share import(manager->importProgress(), 3);
    import.fileDone();
    // The row needs a turn of the event loop to appear; once it is up, its texts are read straight
    // after a report, without one.
    QCoreApplication::processEvents();
    ASSERT_TRUE(row.isVisible());
    EXPECT_EQ(row.label()->text(), "Importing 1 of 3");
    EXPECT_EQ(row.bar()->value(), 1);
    EXPECT_EQ(row.bar()->maximum(), 3);
    import.fileFailed();
    // A failed file counts as dealt with, so one done and one failed read as 2 of 3.
    EXPECT_EQ(row.label()->text(), "Importing 2 of 3 \u00B7 1 failed");
    EXPECT_FALSE(row.waitingLabel()->isVisible());
    import.waitingFor("/share/stalled.png");
    EXPECT_TRUE(row.waitingLabel()->isVisible()) << "the row names a file that does not answer";
    EXPECT_EQ(row.waitingLabel()->text(), "Waiting for stalled.png, which does not answer");

    QTest::mouseClick(row.cancelButton(), Qt::LeftButton);
    // The click sets a flag that the import can ask for; the import is still there until its scope
    // ends.
    EXPECT_TRUE(import.cancelled());
    EXPECT_TRUE(manager->importProgress().waitingFor().isEmpty()) << "Cancel gives it up";
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(row.isVisible()) << "gone when the import ends";
}

// Remove Background shows on the sticker's card while it runs, with a Cancel that stops it
// there and then; the badge goes when the run ends.
TEST_F(SidebarFixture, RemoveBackgroundShowsOnTheCardUntilItEnds) {
  addGroup("G", {Qt::red});
  const Uuid art = sticker(0, 0).id;
  const QString image = writeImage(folder.filePath("art.png"), blobOnWhite(120, 100), "png");
  // The group's plain red file is swapped for another picture before the run, and the copy taken
  // next is what a cancelled run has to leave untouched.
  state->updateSticker(art, [&](Sticker& value) { value.fileURL = image.toStdString(); });
  const Sticker before = sticker(0, 0);
  // Hidden badges may still be children of the list, so only visible ones count.
  const auto shownBadges = [this] {
    QList<WorkBadge*> shown;
    for (WorkBadge* badge : list().findChildren<WorkBadge*>()) {
      if (badge->isVisible()) shown.push_back(badge);
    }
    return shown;
  };

  // The task starts running within the call, so the badge is up before the event loop has had a
  // turn. The task is kept in order to be finished after the cancel.
  auto stopped = manager->removeBackground(art, &undo);
  ASSERT_EQ(shownBadges().size(), 1);
  WorkBadge& badge = *shownBadges().front();
  EXPECT_EQ(badge.label()->text(), "Removing Background\u2026");
  // A square of 80 points around the card's centre has to contain the badge's centre.
  EXPECT_TRUE(QRectF(thumbCentre(0, 0) - QPoint(40, 40), QSizeF(80, 80))
                  .contains(badge.geometry().center()))
      << "over the sticker's card";
  QTest::mouseClick(badge.cancelButton(), Qt::LeftButton);
  EXPECT_TRUE(shownBadges().empty()) << "gone at the click";
  // The badge goes at the click, but the task itself still has to end before the sticker and the
  // undo stack are compared.
  finish(std::move(stopped));
  EXPECT_EQ(sticker(0, 0), before);
  EXPECT_FALSE(undo.canUndo());

  bool shownWhileRunning = false;
  // finish() does not return until the run is over, so the badge has to be looked for from the
  // manager's signal. The signal can come more than once, and |= keeps a sighting from being
  // overwritten by the later, empty state.
  QObject::connect(manager.get(), &LibraryManager::backgroundRemovalsChanged, &list(),
                   [&] { shownWhileRunning |= !shownBadges().empty(); });
  finish(manager->removeBackground(art, &undo));
  EXPECT_TRUE(shownWhileRunning);
  EXPECT_TRUE(shownBadges().empty()) << "gone when the run ends";
  EXPECT_NE(sticker(0, 0).fileURL, before.fileURL);
}

TEST_F(SidebarFixture, WordingFollowsTheSheetsMedia) {
  EXPECT_TRUE(sidebar->showsEmptyState());
  EXPECT_EQ(sidebar->emptyState()->title(), "No stickers yet");
  EXPECT_EQ(sidebar->header()->importButton()->toolTip(), "Import stickers");

  SheetSettings settings = state->sheetSettings();
  settings.mediaType = MediaType::custom;
  // Custom media that cannot be cut is what turns stickers into images in the wording; the sheet's
  // settings alone decide it, with the library still empty.
  settings.customSupportsCut = false;
  state->setSheetSettings(settings);
  settle();
  EXPECT_EQ(sidebar->emptyState()->title(), "No images yet");
  EXPECT_EQ(sidebar->header()->importButton()->toolTip(), "Import images");

  settings.mediaType = MediaType::printAndCut;
  state->setSheetSettings(settings);
  // A group without stickers is enough to end the empty state, while the count badge goes by
  // stickers and stays hidden.
  state->updateLibrary([](std::vector<StickerGroup>& groups) {
    groups.push_back(StickerGroup{Uuid::random(), "Empty"});
  });
  settle();
  EXPECT_EQ(sidebar->header()->importButton()->toolTip(), "Import stickers");
  EXPECT_FALSE(sidebar->showsEmptyState());
  EXPECT_FALSE(sidebar->header()->countBadge()->isVisible()) << "groups but no stickers";
}

// The desktop's dark look arrives after the window is built: every text of the empty state
// must then be drawn light, not in a colour taken from the light look at construction.
TEST_F(SidebarFixture, TheEmptyStateTextsFollowALookThatArrivesLater) {
  ASSERT_TRUE(sidebar->showsEmptyState());
  // Set after the fixture has built and shown the sidebar, so a colour fixed at construction would
  // still be the light look's.
  sidebar->setPalette(paletteFor(Appearance::dark));
  sidebar->setAutoFillBackground(true);
  settle();
  const auto labels = sidebar->emptyState()->findChildren<ThemedLabel*>();
  ASSERT_GE(labels.size(), 3) << "the title and the two lines below it";
  for (ThemedLabel* label : labels) {
    const QImage image = label->grab().toImage();
    // Finds the brightest pixel of the label's picture on a scale of 0 to 255. Light text leaves
    // some pixels above 140, while dark text on a dark ground leaves none, and this needs no
    // knowledge of the exact colour or font.
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        lightest = std::max(lightest, QColor(image.pixel(x, y)).lightness());
      }
    }
    EXPECT_GT(lightest, 140) << label->text().toStdString();
  }
}

// A library on its way at launch is not an empty one: no invitation to import shows until
// the load has found the library empty.
TEST_F(SidebarFixture, NoEmptyLibraryInvitationWhileTheLibraryLoads) {
  addGroup("Saved", {Qt::red, Qt::blue});
  // Saved first and then cleared in the state alone, so the stored library is still there for the
  // launch to load while the sidebar starts out empty.
  manager->saveAutoLibrary(*state);
  state->setLibrary({});
  settle();
  ASSERT_TRUE(sidebar->showsEmptyState());

  QCoro::Task<void> loading = manager->loadOnLaunch();
  // The load has begun but not ended, and this gives the sidebar the chance to react to that
  // before it is checked.
  settle();
  EXPECT_FALSE(sidebar->showsEmptyState()) << "the library is being read";
  finish(std::move(loading));
  settle();
  EXPECT_FALSE(sidebar->showsEmptyState());
  EXPECT_EQ(totalStickerCount(state->library()), 2u);

  // Clears the stored library as well and saves the empty one, so that the second load has nothing
  // to bring back and the invitation may show.
  finish(manager->clearLibraryAndStorage());
  manager->saveAutoLibrary(*state);
  finish(manager->loadOnLaunch());
  settle();
  EXPECT_TRUE(sidebar->showsEmptyState()) << "found empty";
}

}  // namespace
}  // namespace glimra::testing

namespace glimra::testing {
namespace {

// Run under xvfb-run with GLIMRA_SIDEBAR_SCREENSHOT=path to look at the sidebar with a few
// groups of real pictures: the desktop's own icons and a photograph when they are installed.
TEST_F(SidebarFixture, Screenshot) {
  const QString path = qEnvironmentVariable("GLIMRA_SIDEBAR_SCREENSHOT");
  if (path.isEmpty()) GTEST_SKIP() << "set GLIMRA_SIDEBAR_SCREENSHOT to save a screenshot";
  const QString icons = "/usr/share/icons/Adwaita/512x512/";
  const std::vector<std::pair<std::string, QStringList>> groups{
      {"Places",
       {"places/folder-pictures.png", "places/user-desktop.png", "places/network-server.png",
        "places/user-bookmarks.png"}},
      {"Devices", {"devices/camera-web.png", "devices/printer.png", "devices/input-gaming.png"}},
      {"Photos", {"/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg"}},
  };
  for (const auto& [name, files] : groups) {
    StickerGroup group{Uuid::random(), name};
    for (const QString& file : files) {
      const QString full = file.startsWith('/') ? file : icons + file;
      // Pictures that are not installed are skipped, so the groups depend on the machine.
      if (!QFileInfo::exists(full)) continue;
      group.stickers.push_back(Sticker{.id = Uuid::random(),
                                       .name = QFileInfo(full).baseName().toStdString(),
                                       .fileURL = full.toStdString()});
    }
    state->updateLibrary([&](std::vector<StickerGroup>& all) { all.push_back(group); });
  }
  settle();
  state->setSelectedLibraryStickerID(sticker(0, 1).id);
  list().setExpanded(group(1).id, false);
  sidebar->resize(300, 820);
  QTRY_VERIFY_WITH_TIMEOUT(list().areThumbnailsSettled(), kEventWaitCapMs);
  sidebar->grab().save(path);
  // Cuts off the suffix and its dot: a path ending in side.png leaves side, from which
  // side-dark.png and side-empty.png are made.
  const QString base = path.chopped(QFileInfo(path).suffix().size() + 1);

  sidebar->setPalette(paletteFor(Appearance::dark));
  sidebar->setAutoFillBackground(true);
  // Leaves time for the new colours to be drawn before the picture is taken.
  QTest::qWait(100);
  sidebar->grab().save(base + "-dark.png");

  state->setLibrary({});
  sidebar->setPalette(paletteFor(Appearance::light));
  QTest::qWait(100);
  sidebar->grab().save(base + "-empty.png");
}

}  // namespace
}  // namespace glimra::testing

namespace glimra::testing {
namespace {

// Run under xvfb-run with GLIMRA_SIDEBAR_IMPORT_SCREENSHOT=path and GLIMRA_SIDEBAR_IMPORT_FOLDER
// naming a folder of photographs to look at the sidebar, light and dark, while the folder is
// imported; the import is cancelled once the pictures are taken.
TEST_F(SidebarFixture, ImportScreenshot) {
  const QString path = qEnvironmentVariable("GLIMRA_SIDEBAR_IMPORT_SCREENSHOT");
  // Hides the fixture's member of the same name: from here on, folder is the path of the
  // photographs.
  const QString folder = qEnvironmentVariable("GLIMRA_SIDEBAR_IMPORT_FOLDER");
  if (path.isEmpty() || folder.isEmpty())
    GTEST_SKIP() << "set GLIMRA_SIDEBAR_IMPORT_SCREENSHOT and GLIMRA_SIDEBAR_IMPORT_FOLDER";
  sidebar->resize(300, 820);
  sidebar->setAutoFillBackground(true);
  // The import runs on while the event loop is pumped below; the returned object tells when it has
  // finished.
  const auto import = start(manager->importFolder(folder, *state));
  // Pumps the event loop until the library has that many stickers or the time limit is reached.
  // Running out of time is not an error, so a small folder still gives its pictures.
  const auto waitForStickers = [&](std::size_t count) {
    QElapsedTimer waited;
    waited.start();
    while (totalStickerCount(state->library()) < count && waited.elapsed() < kEventWaitCap.count())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(300);  // the thumbnails load on the cache's worker
  };
  waitForStickers(4);
  sidebar->grab().save(path);
  const QString base = path.chopped(QFileInfo(path).suffix().size() + 1);
  sidebar->setPalette(paletteFor(Appearance::dark));
  // Waits for more stickers, so the dark picture shows the import further along than the light
  // one.
  waitForStickers(10);
  sidebar->grab().save(base + "-dark.png");
  manager->importProgress().cancel();
  QElapsedTimer waited;
  waited.start();
  // Cancelling is a request, so the loop waits for the import to end, both for the last picture
  // and so that it is not still running when the fixture is taken down.
  while (!import->finished && waited.elapsed() < kEventWaitCap.count())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  sidebar->grab().save(base + "-cancelled-dark.png");
}

}  // namespace
}  // namespace glimra::testing

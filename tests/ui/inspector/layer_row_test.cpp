/*
 * Checks that a LayerRow offers just the buttons and menu items its LayerRowContent supplies, and
 * that clicks, keys and menu actions reach the right closures. Each closure appends a line to a
 * shared Calls log, so one comparison proves which ones ran, in what order and with what argument.
 * Menus are flattened to text for comparison and searched by title path to trigger items. The last
 * test covers resting opacity, title wrapping and the subtitle text.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "ui/inspector/layer_row.h"
#include "ui/inspector/row_icon_button_view.h"
#include "ui/kit/symbol_image.h"

namespace glimra::testing {
namespace {

using Kind = StickerCutLayer::Kind;

// A menu's items as text: "|" for a separator, "Title>[A,B]" for a submenu.
QStringList menuItems(const QMenu& menu) {
  QStringList items;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      items << QStringLiteral("|");
    } else if (const QMenu* sub = action->menu()) {
      // Recurses into the submenu, so nesting of any depth ends up in one string, such as "Fill
      // Background>[Black,White]".
      items << action->text() + QStringLiteral(">[") + menuItems(*sub).join(',') +
                   QStringLiteral("]");
    } else {
      items << action->text();
    }
  }
  return items;
}

// Follows a path such as "Change Cut Type>SVG" one title per level. Gives null when a title is
// missing or when a part before the last has no submenu.
QAction* findAction(const QMenu& menu, const QString& path) {
  const QStringList parts = path.split('>');
  const QMenu* current = &menu;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    QAction* found = nullptr;
    for (QAction* action : current->actions()) {
      // The loop goes on after a match, so the last of two equal titles wins. The fullest row has
      // two "Fill Background" menus, and this picks the cut layer's.
      if (action->text() == parts[i]) found = action;
    }
    if (!found) return nullptr;
    // Returns before looking for a submenu, so the last part may name a plain item.
    if (i + 1 == parts.size()) return found;
    current = found->menu();
    if (!current) return nullptr;
  }
  return nullptr;
}

// What a row's content offers: the calls its closures received.
struct Calls {
  QStringList made;
  std::function<void()> note(const QString& what) {
    // The closure keeps a pointer to this Calls, which must therefore stay in place and outlive
    // every row content that holds the closure.
    return [this, what] { made << what; };
  }
};

LayerRowContent::CutLayerMenuBindings cutBindings(Calls& calls, bool perfCut) {
  LayerRowContent::CutLayerMenuBindings cut;
  cut.perfCut = perfCut;
  // The flag is logged as 1 or 0, so switching to kiss-cut reads "perf 0".
  cut.setPerfCut = [&calls](bool on) { calls.made << QStringLiteral("perf %1").arg(on); };
  cut.changeKind = [&calls](Kind kind) {
    calls.made << QStringLiteral("kind %1").arg(static_cast<int>(kind));
  };
  // Filling, cropping and path editing are left at their defaults; a test that wants those items
  // sets them on the result.
  cut.toggleEditPath = calls.note(QStringLiteral("edit"));
  return cut;
}

TEST(LayerRow, ItsButtonsAndMenuFollowTheClosuresItIsGiven) {
  Calls calls;
  const auto fill = [&calls](const QColor& color) { calls.made << color.name(); };

  LayerRowContent image;
  image.onRename = calls.note(QStringLiteral("rename"));
  image.onRemoveBackground = calls.note(QStringLiteral("remove background"));
  image.onReplaceImage = calls.note(QStringLiteral("replace"));
  image.onFillBackground = fill;
  image.sheetFillColor = QColor(QStringLiteral("#336699"));

  LayerRowContent hiddenLayer;
  hiddenLayer.visible = false;
  hiddenLayer.setVisible = [&calls](bool on) {
    calls.made << QStringLiteral("visible %1").arg(on);
  };
  hiddenLayer.onDelete = calls.note(QStringLiteral("delete"));
  hiddenLayer.cutBindings = cutBindings(calls, true);

  LayerRowContent everything = image;
  everything.showRemoveBackgroundButton = true;
  everything.visible = true;
  everything.setVisible = hiddenLayer.setVisible;
  everything.onDelete = hiddenLayer.onDelete;
  // Without a sheet colour, "Sheet Color" drops out of the fill menu inherited from the image row.
  everything.sheetFillColor.reset();
  everything.cutBindings = cutBindings(calls, false);
  // Turns the "Edit Path" item into "Done Editing".
  everything.cutBindings->isEditingPath = true;
  everything.cutBindings->fillBackground = fill;
  everything.cutBindings->cropTitle = QStringLiteral("Show Full Raster");
  everything.cutBindings->cropToCutLine = calls.note(QStringLiteral("crop"));

  const QString kinds = QStringLiteral("Change Cut Type>[Trace,SVG,Rectangle,Ellipse]");
  struct Case {
    const char* what;
    LayerRowContent content;
    QStringList menu;
    std::vector<QString> buttons;  // tooltips of the shown buttons, in order
  };
  // Toggle items name the state they switch to: a perforated layer offers "Kiss-cut" and a hidden
  // one "Show". The image row has a removal closure but not the button flag, so it gets the menu
  // item and no button.
  const std::vector<Case> cases{
      {"nothing given", {}, {}, {}},
      {"image row without the button",
       image,
       {"Rename…", "Remove Background", "Replace Image…",
        "Fill Background>[Black,White,Sheet Color]"},
       {}},
      {"hidden perforated layer",
       hiddenLayer,
       {"Kiss-cut", kinds, "Edit Path", "|", "Show", "|", "Delete"},
       {"Show", "Delete"}},
      {"everything",
       everything,
       {"Rename…", "Remove Background", "Replace Image…", "Fill Background>[Black,White]",
        "Perf-cut", kinds, "Done Editing", "Fill Background>[Black,White]", "Show Full Raster", "|",
        "Hide", "|", "Delete"},
       {"Remove Background", "Hide", "Delete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayerRow row;
    row.setContent(c.content);
    // The menu is built without a parent, so the test has to own and delete it.
    std::unique_ptr<QMenu> menu(row.contextMenu(nullptr));
    EXPECT_EQ(menuItems(*menu), c.menu);
    std::vector<QString> shown;
    for (RowIconButtonView* button :
         {row.removeBackgroundButton(), row.visibilityButton(), row.deleteButton()}) {
      // The row itself is never shown here, so isVisible would be false for every button;
      // isVisibleTo asks whether the button would appear along with its row.
      if (button->isVisibleTo(&row)) shown.push_back(button->toolTip());
    }
    EXPECT_EQ(shown, c.buttons);
  }

  LayerRow row;
  row.setContent(hiddenLayer);
  EXPECT_EQ(row.visibilityButton()->look().symbol, "eye.slash.fill");
  EXPECT_EQ(row.icon()->color(), Color::themeTextMuted()) << "a hidden layer's icon is muted";
  std::unique_ptr<QMenu> menu(row.contextMenu(nullptr));
  // The order matters, since the log is compared as a sequence at the end. "Show" on a hidden
  // layer logs "visible 1", and SVG logs "kind 1".
  for (const char* item : {"Kiss-cut", "Change Cut Type>SVG", "Edit Path", "Show", "Delete"}) {
    QAction* action = findAction(*menu, QString::fromUtf8(item));
    ASSERT_TRUE(action) << item;
    action->trigger();
  }
  row.setContent(everything);
  // Items reflect the content at the time the menu was built, so new content needs a new menu.
  menu.reset(row.contextMenu(nullptr));
  findAction(*menu, QStringLiteral("Fill Background>Black"))->trigger();
  findAction(*menu, QStringLiteral("Show Full Raster"))->trigger();
  EXPECT_EQ(calls.made,
            (QStringList{"perf 0", "kind 1", "edit", "visible 1", "delete", "#000000", "crop"}));
}

TEST(LayerRow, AClickOutsideTheButtonsOrSpaceRunsTheActionAndEachButtonItsOwnClosure) {
  Calls calls;
  LayerRowContent content;
  content.title = QStringLiteral("Cut 1");
  content.subtitle = QStringLiteral("SVG - 40 pts - 3 shapes");
  content.visible = true;
  content.setVisible = [&calls](bool on) { calls.made << QStringLiteral("visible %1").arg(on); };
  content.action = calls.note(QStringLiteral("select"));
  content.onDelete = calls.note(QStringLiteral("delete"));
  LayerRow row;
  row.setContent(content);
  row.resize(260, 40);
  row.show();
  // Lets the pending show and layout events run, so the buttons have their real places before the
  // clicks are aimed.
  QApplication::processEvents();

  QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(120, 20));
  RowIconButtonView* visibility = row.visibilityButton();
  QTest::mouseClick(visibility, Qt::LeftButton, {}, visibility->rect().center());
  QTest::mouseClick(row.deleteButton(), Qt::LeftButton, {}, row.deleteButton()->rect().center());
  // The button's corner lies outside its circle: the click belongs to the row.
  QTest::mouseClick(visibility, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_EQ(calls.made, (QStringList{"select", "visible 0", "delete", "select"}));

  // From the keyboard: Space or Return runs the action, the menu key opens the row's menu
  // below it, and the menu holds what the buttons do.
  calls.made.clear();
  // A widget has keyboard focus only while its window is active, so activation comes before
  // setFocus.
  QApplication::setActiveWindow(&row);
  row.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(row.hasFocus());
  QTest::keyClick(&row, Qt::Key_Space);
  QTest::keyClick(&row, Qt::Key_Return);
  // Adds nothing to the log: three key presses give two "select" entries, because Space with
  // Control does not run the action.
  QTest::keyClick(&row, Qt::Key_Space, Qt::ControlModifier);
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), row.mapToGlobal(QPoint()));
  QApplication::sendEvent(&row, &menuKey);
  // The menu opened by the event is a child of the row, which is how it can be found here.
  QMenu* menu = row.findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  // Allows one pixel of overlap with the row's lower edge.
  EXPECT_GE(menu->pos().y(), row.mapToGlobal(QPoint(0, row.height())).y() - 1);
  findAction(*menu, QStringLiteral("Hide"))->trigger();
  findAction(*menu, QStringLiteral("Delete"))->trigger();
  menu->close();
  // The closures only log and the content stays as set, so the row still counts as visible and
  // "Hide" gives "visible 0" a second time.
  EXPECT_EQ(calls.made, (QStringList{"select", "select", "visible 0", "delete"}));
}

TEST(LayerRowLook, ADestructiveButtonRestsDimmerAndTheSubtitleKeepsItsEnd) {
  // The fourth value marks the button as destructive; the second button leaves it at its default.
  EXPECT_LT((RowIconButton{"trash", Color::signalRed(), "Delete", true}.restingOpacity()),
            (RowIconButton{"eye.fill", Color::cmyCyan(), "Hide"}.restingOpacity()));

  LayerRowContent content;
  content.title = QStringLiteral("A layer with a name long enough to need a second line");
  content.subtitle = QStringLiteral("Img Trace - 12345 pts - 17 shapes");
  LayerRow row;
  row.setContent(content);
  // At 120 pixels the title cannot fit on one line, so its label must grow taller than a single
  // line of its font.
  row.resize(120, 60);
  row.show();
  QApplication::processEvents();
  EXPECT_GT(row.titleLabel()->height(), row.titleLabel()->fontMetrics().height())
      << "a long title wraps";
  EXPECT_EQ(row.subtitle(), content.subtitle);
}

}  // namespace
}  // namespace glimra::testing

/*
 * Checks the background library through its stored list and through the settings tab that shows
 * it. The helpers write real pictures into the fixture's directory and read the list back from the
 * defaults store, so a test compares what was saved rather than what a widget holds. The first two
 * tests call the library functions directly. The others drive the tab by clicks, drops, window
 * activation and queued chooser answers, calling settle() before checks on state that may follow
 * later. The order of paths matters throughout, because the first image added to an empty library
 * becomes the default.
 */
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPushButton>

#include "library/background_library.h"
#include "platform/user_defaults.h"
#include "settings_fixture.h"
#include "ui/settings/background_library_card.h"
#include "ui/settings/backgrounds_settings.h"
#include "ui/settings/backgrounds_settings_tab.h"

namespace glimra::testing {
namespace {

struct BackgroundsTabTest : SettingsFixture {
  // Writes a 40 x 30 picture and returns its path. The format is fixed to PNG whatever the suffix,
  // so "Paper 2.jpg" holds PNG data, and calling it again with the same name puts a deleted file
  // back.
  std::string image(const QString& name, const QColor& color = Qt::darkCyan) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(color);
    const QString path = dir.filePath(name);
    picture.save(path, "PNG");
    return path.toStdString();
  }
  // Reads the store afresh on every call and keeps the stored order, so comparing the result
  // checks sorting as well as content.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& item : storedBackgroundLibrary(defaults)) result.push_back(item.name);
    return result;
  }
};

TEST_F(BackgroundsTabTest, AddingKeepsImagesSortsByNameAndSetsTheFirstAsDefault) {
  const std::string zebra = image(QStringLiteral("Zebra.png"));
  const std::string paper10 = image(QStringLiteral("Paper 10.PNG"));
  const std::string paper2 = image(QStringLiteral("Paper 2.jpg"));
  // Anim.gif has no file on disk and is left out of the list. It comes first here, yet the default
  // goes to zebra, the first path that is really added.
  addBackgrounds(defaults, {dir.filePath("Anim.gif").toStdString(), zebra, paper10, paper2});
  // Digits compare as numbers: 2 comes before 10, where a plain text comparison would put "Paper
  // 10" first. Names lose their suffix, whether ".PNG" or ".jpg".
  EXPECT_EQ(names(), (std::vector<std::string>{"Paper 2", "Paper 10", "Zebra"}));
  EXPECT_EQ(defaultBackgroundPath(defaults), zebra);  // first kept, though it sorts last

  // With a default set, adding never moves it; a listed file adds nothing.
  addBackgrounds(defaults, {paper2, image(QStringLiteral("apple.png"))});
  // Sorting ignores case, since by character code the capital P would come before the small a.
  EXPECT_EQ(names(), (std::vector<std::string>{"apple", "Paper 2", "Paper 10", "Zebra"}));
  EXPECT_EQ(defaultBackgroundPath(defaults), zebra);
}

TEST_F(BackgroundsTabTest, RemovingTheDefaultPassesItToTheFirstRemainingEntry) {
  const std::string a = image(QStringLiteral("A.png"));
  const std::string b = image(QStringLiteral("B.png"));
  // B is added first and so becomes the default, while A sorts first. That makes items[0] the
  // entry that is not the default.
  addBackgrounds(defaults, {b, a});
  // This copy is taken before either removal, so items[1] still means B once A has left the stored
  // list.
  const auto items = storedBackgroundLibrary(defaults);
  removeBackground(defaults, items[0]);  // A, not the default
  EXPECT_EQ(defaultBackgroundPath(defaults), b);
  removeBackground(defaults, items[1]);  // B, the default and the last
  EXPECT_EQ(defaultBackgroundPath(defaults), "");
  // Removing the last entry leaves an empty list in the store, not a missing key.
  EXPECT_EQ(defaults.text(kBackgroundLibraryItemsKey), "[]");
}

TEST_F(BackgroundsTabTest, ShowingTheTabListsAnUnlistedDefaultAndMarksItsCard) {
  const std::string sky = image(QStringLiteral("Sky.png"));
  image(QStringLiteral("Meadow.png"), Qt::darkGreen);
  // Meadow becomes the default by being added. The next line then points the default at Sky, which
  // is not in the list, and showing the tab has to add it.
  addBackgrounds(defaults, {dir.filePath("Meadow.png").toStdString()});
  setDefaultBackgroundPath(defaults, sky);

  BackgroundsSettingsTab tab(state);
  tab.resize(940, 640);
  tab.show();
  settle();
  EXPECT_EQ(names(), (std::vector<std::string>{"Meadow", "Sky"}));
  // Cards follow the list's order, Meadow then Sky. The pointers are used again after the
  // refreshes below, which relies on refresh() updating the existing cards instead of replacing
  // them.
  const auto cards = tab.cards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_FALSE(cards[0]->isSelected());
  EXPECT_TRUE(cards[1]->isSelected());
  EXPECT_EQ(cards[1]->defaultButton()->text(), "Default");
  EXPECT_FALSE(cards[1]->defaultButton()->isEnabled());
  screenshot(tab, QStringLiteral("settings-backgrounds"));

  // A file that has gone disables "Set Default" on the next refresh.
  QFile::remove(dir.filePath("Meadow.png"));
  tab.refresh();
  EXPECT_FALSE(cards[0]->fileExists());
  EXPECT_FALSE(cards[0]->defaultButton()->isEnabled());
  // The file must be back and seen by a refresh before the click, because click() does nothing on
  // a disabled button.
  image(QStringLiteral("Meadow.png"), Qt::darkGreen);
  tab.refresh();
  cards[0]->defaultButton()->click();
  settle();
  EXPECT_EQ(defaultBackgroundPath(defaults), dir.filePath("Meadow.png").toStdString());

  tab.clearDefaultButton()->click();
  settle();
  EXPECT_FALSE(tab.clearDefaultButton()->isEnabled());
  for (const BackgroundLibraryCard* card : tab.cards()) EXPECT_FALSE(card->isSelected());
  // Clearing the default only unmarks the card; both entries stay in the library.
  EXPECT_EQ(names().size(), 2u);
}

// A file moved away while the user was in another window shows as missing once the settings
// window is active again, and "Set Default" refuses it, also on a card that has not looked yet.
TEST_F(BackgroundsTabTest, ComingBackToTheWindowMarksAMissingFileAndSetDefaultRefusesIt) {
  const std::string meadow = image(QStringLiteral("Meadow.png"), Qt::darkGreen);
  const std::string sky = image(QStringLiteral("Sky.png"));
  addBackgrounds(defaults, {meadow, sky});
  ASSERT_EQ(defaultBackgroundPath(defaults), meadow);

  QWidget window;
  // The window owns the tab through the parent pointer and deletes it, so the tab needs no delete
  // here.
  auto* tab = new BackgroundsSettingsTab(state, &window);
  window.resize(940, 640);
  tab->resize(940, 640);
  window.show();
  settle();
  const auto cards = tab->cards();
  ASSERT_EQ(cards.size(), 2u);
  BackgroundLibraryCard* skyCard = cards[1];
  ASSERT_EQ(skyCard->item().path, sky);
  ASSERT_TRUE(skyCard->defaultButton()->isEnabled());

  ASSERT_TRUE(QFile::rename(QString::fromStdString(sky), dir.filePath("Moved.png")));
  QEvent activate(QEvent::WindowActivate);
  // The event goes to the window and not to the tab, as it does when the user returns, so the tab
  // has to notice the activation of the window it sits in.
  QApplication::sendEvent(&window, &activate);
  settle();
  EXPECT_FALSE(skyCard->fileExists());
  EXPECT_FALSE(skyCard->defaultButton()->isEnabled());
  skyCard->defaultButton()->click();
  settle();
  EXPECT_EQ(defaultBackgroundPath(defaults), meadow);

  // Back in place and active again, it can be chosen; gone once more with no look in between,
  // a click that still finds the button enabled changes nothing either.
  ASSERT_TRUE(QFile::rename(dir.filePath("Moved.png"), QString::fromStdString(sky)));
  QApplication::sendEvent(&window, &activate);
  settle();
  EXPECT_TRUE(skyCard->fileExists());
  ASSERT_TRUE(skyCard->defaultButton()->isEnabled());
  // No activation follows this rename, so the button is still enabled. The click itself has to
  // look at the disk, refuse the file and mark the card as missing.
  ASSERT_TRUE(QFile::rename(QString::fromStdString(sky), dir.filePath("Moved.png")));
  skyCard->defaultButton()->click();
  settle();
  EXPECT_EQ(defaultBackgroundPath(defaults), meadow);
  EXPECT_FALSE(skyCard->fileExists());
}

TEST_F(BackgroundsTabTest, DropsTakeFileUrlsAndKeepOnlyImages) {
  BackgroundsSettingsTab tab(state);
  // Plays a drag entering the tab and then the drop, and returns true only if the tab showed
  // itself as a target and accepted the drop. The highlight must be gone afterwards for refused
  // drops too. The events hold just a pointer to the mime data, so it has to outlive both.
  const auto drop = [&tab](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tab, &enter);
    const bool targeted = tab.isDropTargeted();
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tab, &dropped);
    EXPECT_FALSE(tab.isDropTargeted());
    return targeted && dropped.isAccepted();
  };
  // A web address is refused even with an image suffix. A local file of an unsupported kind is
  // accepted as a drop but adds nothing to the list.
  EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.com/a.png"))}));
  EXPECT_TRUE(drop({QUrl::fromLocalFile(dir.filePath("Anim.gif"))}));
  EXPECT_EQ(defaults.text(kBackgroundLibraryItemsKey), "[]");

  const std::string loud = image(QStringLiteral("Loud.PNG"));
  // In a mixed drop the unsupported file is skipped without spoiling the rest, and the upper-case
  // suffix of Loud.PNG still counts as an image.
  EXPECT_TRUE(drop({QUrl::fromLocalFile(dir.filePath("x.webp")),
                    QUrl::fromLocalFile(QString::fromStdString(loud))}));
  EXPECT_EQ(names(), std::vector<std::string>{"Loud"});
  EXPECT_EQ(defaultBackgroundPath(defaults), loud);
}

TEST_F(BackgroundsTabTest, TheDropZoneAndAddButtonOpenTheSameChooser) {
  BackgroundsSettingsTab tab(state);
  EXPECT_FALSE(tab.dropZone()->isHidden());
  EXPECT_FALSE(tab.clearDefaultButton()->isEnabled());
  screenshot(tab, QStringLiteral("settings-backgrounds-empty"));
  const std::string first = image(QStringLiteral("b.png"));
  // Answers are queued before the click that opens the chooser. b.png is chosen first and so
  // becomes the default, although a.png sorts before it.
  dialogs.openAnswers.push_back({QString::fromStdString(first), dir.filePath("a.png")});
  image(QStringLiteral("a.png"));
  tab.dropZone()->click();
  // An empty answer stands for a chooser closed without a choice: the panel is still recorded, but
  // the library stays as it was.
  dialogs.openAnswers.push_back({});
  tab.addButton()->click();
  settle();
  ASSERT_EQ(dialogs.openPanels.size(), 2u);
  EXPECT_TRUE(dialogs.openPanels[0].allowsMultiple);
  EXPECT_EQ(dialogs.openPanels[0].allowedSuffixes, (QStringList{"png", "jpg", "jpeg", "heic"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(defaultBackgroundPath(defaults), first);
  EXPECT_TRUE(tab.dropZone()->isHidden());
}

}  // namespace
}  // namespace glimra::testing

/*
 * Checks what a drag dropped on the sheet turns into: placements, library stickers, undo steps, or
 * a refusal. A drop is taken or refused at once, but its items land later through the event loop,
 * and packages are read on a worker, so the tests drop, let events run until the drop is no longer
 * busy, and only then look at the state. The sheet state, library manager and undo manager are
 * shared between the fixture and the drop under test.
 */
#include "ui/canvas/sheet_drop.h"
#include "support/event_wait.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "canvas_state_fixture.h"
#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "model/glim_package.h"
#include "platform/undo_manager.h"
#include "state/canvas_view.h"

namespace glimra {
namespace {

struct SheetDropFixture : testing::CanvasStateFixture {
  LibraryManager manager;
  UndoManager undo;
  DeferredCutResolver cuts{nullptr};
  // Declared after the four things it is given, as members are built in order of declaration.
  SheetDrop drop{{state, manager, undo, cuts}};
  Uuid sticker = addSticker(std::nullopt, {testing::cutLayer(CutPath::unitRectangle())});

  // The manager has to work on the same state the tests read, or adopted stickers would not show
  // up there.
  SheetDropFixture() { manager.setState(&state); }

  // Drops and lets every item land.
  bool dropAt(const QMimeData& data, Point at) {
    // True means only that the drag was taken on; an item may still turn out to place nothing.
    const bool taken = drop.perform(data, at);
    QElapsedTimer timer;
    timer.start();
    // Events run once before the first check, so that an item merely queued gets its turn. The
    // time limit keeps a stuck drop from hanging the test; the expectation after the loop then
    // reports it.
    do {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (drop.isBusy() && timer.elapsed() < testing::kEventWaitCap.count());
    // One more round for what the last item queued as it finished.
    QCoreApplication::processEvents();
    EXPECT_FALSE(drop.isBusy());
    return taken;
  }

  QString writePNG(const QString& name, QColor color) {
    return QString::fromStdString(writeImage(name, color));
  }

  static QByteArray pngBytes(QColor color) {
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

  // A one-sticker package of a magenta image at `name`.
  GlimPackage writePackage(const QString& name) {
    // Handed back so that a test can look for the sticker by the id it was packed with.
    GlimPackage package;
    package.sticker.id = Uuid::random();
    package.sticker.name = "Packed";
    package.sticker.imageFileExtension = "png";
    package.sticker.imageData = pngBytes(Qt::magenta);
    package.write(folder.filePath(name));
    return package;
  }

  std::size_t placedCount(const Uuid& stickerID) const {
    return std::count_if(state.placements().begin(), state.placements().end(),
                         [&](const Placement& p) { return p.stickerID == stickerID; });
  }
};

std::unique_ptr<QMimeData> mime(std::initializer_list<std::pair<const char*, QByteArray>> formats) {
  auto data = std::make_unique<QMimeData>();
  for (const auto& [format, bytes] : formats) data->setData(QLatin1String(format), bytes);
  return data;
}

TEST_F(SheetDropFixture, StickerIDsAndTextPlaceLibraryStickers) {
  const QByteArray id = QByteArray::fromStdString(sticker.text());
  struct Case {
    const char* name;
    std::unique_ptr<QMimeData> data;
    std::size_t placed;
  };
  Case cases[] = {
      {"the sticker drag type", mime({{"com.glimra.sticker-id", id}}), 1},
      {"an id before a file",
       mime({{"com.glimra.sticker-id", id}, {"text/uri-list", "file:///tmp/none.png\r\n"}}), 1},
      {"text with space and a line break around the id", mime({{"text/plain", " " + id + "\n"}}),
       1},
      {"text that is no id", mime({{"text/plain", "hello"}}), 0},
      {"an id of no library sticker",
       mime({{"text/plain", QByteArray::fromStdString(Uuid::random().text())}}), 0},
  };
  // All cases drop onto one sheet, so each is judged by how many placements it adds. Text that is
  // no id, or an unknown one, is still taken: the type fits, and only its content leads nowhere.
  for (Case& c : cases) {
    const std::size_t before = placedCount(sticker);
    EXPECT_TRUE(dropAt(*c.data, {120, 140})) << c.name;
    EXPECT_EQ(placedCount(sticker) - before, c.placed) << c.name;
  }
  EXPECT_EQ(state.placements().back().position, (Point{120, 140})) << "centred on the drop";
  // Three of the drops placed something and one undo leaves two. The last two drops placed nothing
  // and must not have registered a step, or this undo would be spent on one of them.
  undo.undo();
  EXPECT_EQ(placedCount(sticker), 2u) << "each drop is its own step";
}

TEST_F(SheetDropFixture, ImageFilesLandOneStepEach) {
  QList<QUrl> urls{QUrl::fromLocalFile(writePNG("one.png", Qt::red)),
                   QUrl::fromLocalFile(writePNG("TWO.PNG", Qt::blue)),
                   QUrl::fromLocalFile(writePNG("three.gif", Qt::green)),
                   QUrl(QStringLiteral("https://example.invalid/four.png"))};
  QMimeData data;
  data.setUrls(urls);
  EXPECT_TRUE(dropAt(data, {150, 200}));
  // Two of the four remain; the extension in capitals is as good as the small one.
  ASSERT_EQ(state.placements().size(), 2u) << "the GIF and the remote file are left out";
  for (const Placement& placement : state.placements()) {
    EXPECT_EQ(placement.position, (Point{150, 200}));
    const Sticker* placed = state.sticker(placement.stickerID);
    ASSERT_TRUE(placed);
    // The sticker refers to a copy among the library's assets, so it does not depend on the
    // dropped file staying where it was.
    EXPECT_TRUE(QString::fromStdString(*placed->fileURL)
                    .startsWith(LibraryManager::libraryAssetsDirectory()));
  }
  // Two files dropped together still take two undos, one placement each.
  undo.undo();
  EXPECT_EQ(state.placements().size(), 1u);
  undo.undo();
  EXPECT_TRUE(state.placements().empty());
}

TEST_F(SheetDropFixture, APackageJoinsTheLibraryOnceWithItsOwnCopyOfTheImage) {
  const GlimPackage package = writePackage("packed.glim");
  const QString path = folder.filePath("packed.glim");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});

  EXPECT_TRUE(dropAt(data, {100, 100}));
  const Sticker* adopted = state.sticker(package.sticker.id);
  ASSERT_TRUE(adopted);
  const auto group = state.library().groupIndexNamed("Imported Files");
  ASSERT_TRUE(group);
  EXPECT_EQ(state.library().at(*group).stickers.size(), 1u);
  EXPECT_TRUE(QString::fromStdString(*adopted->fileURL)
                  .startsWith(LibraryManager::libraryAssetsDirectory()))
      << "not only in the packages folder, which is emptied at start-up";
  EXPECT_TRUE(QFile::exists(QString::fromStdString(*adopted->fileURL)));
  // The adopted sticker has changed the library, which now needs saving.
  EXPECT_TRUE(manager.isDirty());
  EXPECT_EQ(placedCount(package.sticker.id), 1u);

  // A copy taken between the drops: the second may add a placement but must leave the groups and
  // stickers exactly as they are.
  const StickerLibrary library = state.library();
  EXPECT_TRUE(dropAt(data, {200, 200}));
  EXPECT_EQ(state.library(), library) << "the second drop reuses the sticker";
  EXPECT_EQ(placedCount(package.sticker.id), 2u);
}

// A package that another program is still writing when it is dropped is read again on the
// worker while the window goes on, and placed once it is whole; one that keeps changing places
// nothing, and the user is told.
TEST_F(SheetDropFixture, APackageStillBeingWrittenIsPlacedOnceWholeOrNamed) {
  const GlimPackage package = writePackage("whole.glim");
  const QString path = folder.filePath("packed.glim");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  for (const bool finished : {true, false}) {
    SCOPED_TRACE(finished ? "finished" : "never finished");
    // Never the size it says it is, at every read: a file still being written.
    QFile::remove(path);
    // Linux gives the size of this file as 0 although reading it yields text. A link cannot be
    // made over an existing name, so the package left by the first round has to be removed
    // beforehand.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/status"), path));
    // The first round's placement stays on the sheet, so each round counts only what it adds.
    const std::size_t placed = placedCount(package.sticker.id);
    ::testing::internal::CaptureStdout();
    // Not through dropAt, which would wait for the end; the test has to step in while the package
    // is being read.
    ASSERT_TRUE(drop.perform(data, {100, 100}));
    // Queued after the drop's item, so it runs once the item is taken up.
    bool turned = false;
    QTimer::singleShot(0, &drop, [&turned] { turned = true; });
    EXPECT_TRUE(QTest::qWaitFor([&turned] { return turned; }, testing::kEventWaitCapMs));
    EXPECT_TRUE(drop.isBusy()) << "the package is read on the worker";
    // Renamed into place in one step, as a download is once complete.
    if (finished) {
      // Copied under another name first, so that the worker finds either the link or the whole
      // package at the path, never half a copy. std::rename replaces the link itself, where
      // QFile::rename refuses a name already in use.
      ASSERT_TRUE(QFile::copy(folder.filePath("whole.glim"), path + ".part"));
      ASSERT_EQ(std::rename(QFile::encodeName(path + ".part").constData(),
                            QFile::encodeName(path).constData()),
                0);
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return !drop.isBusy(); }, testing::kEventWaitCapMs));
    const std::string log = ::testing::internal::GetCapturedStdout();
    const bool told = log.find(
                          "\u201Cpacked.glim\u201D changed while it was being opened and "
                          "was not added to the library. Open it again once it is "
                          "complete.") != std::string::npos;
    // The message and the placement exclude each other: a package that became whole in time is
    // placed without a word, the other is only reported.
    EXPECT_EQ(told, !finished) << log;
    EXPECT_EQ(placedCount(package.sticker.id) - placed, finished ? 1u : 0u) << log;
  }
}

TEST_F(SheetDropFixture, BadDropsAreLoggedOrRefusedAndChangeNothing) {
  QFile corrupt(folder.filePath("broken.glim"));
  ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
  corrupt.write("{ not a package");
  corrupt.close();
  QMimeData broken;
  broken.setUrls({QUrl::fromLocalFile(corrupt.fileName())});
  const StickerLibrary library = state.library();

  // Drags the sheet has no use for at all: refused and logged.
  QMimeData webOnly;
  webOnly.setUrls({QUrl(QStringLiteral("https://example.invalid/cat.png")),
                   QUrl(QStringLiteral("ftp://example.invalid/dog.png"))});
  // Kept in a variable because the table below holds bare pointers and does not own the data.
  const auto otherType = mime({{"application/x-other", "x"}});
  const std::pair<const char*, const QMimeData*> unusable[] = {{"another type", otherType.get()},
                                                               {"only web addresses", &webOnly}};

  ::testing::internal::CaptureStdout();
  // Taken, unlike the two drags after it: a local .glim file looks usable, and that it is corrupt
  // comes out only when it is read.
  EXPECT_TRUE(dropAt(broken, {100, 100}));
  for (const auto& [name, data] : unusable) {
    EXPECT_FALSE(drop.accepts(*data)) << name;
    EXPECT_FALSE(dropAt(*data, {100, 100})) << name;
  }
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Failed to read .glim package at " + corrupt.fileName().toStdString()),
            std::string::npos)
      << log;
  std::size_t rejected = 0;
  for (std::size_t at = log.find("Rejected sheet drop: no matching provider");
       at != std::string::npos; at = log.find("Rejected sheet drop", at + 1)) {
    ++rejected;
  }
  // Each unusable drag went through both accepts and a drop, yet leaves one line, so asking
  // whether a drag is acceptable and then dropping it does not log twice. The corrupt package adds
  // none of these lines.
  EXPECT_EQ(rejected, std::size(unusable)) << log;
  EXPECT_TRUE(state.placements().empty());
  EXPECT_EQ(state.library(), library);
  EXPECT_FALSE(undo.canUndo());

  // Panning or a locked layout refuses even a good drop.
  const auto good = mime({{"com.glimra.sticker-id", QByteArray::fromStdString(sticker.text())}});
  // The same data is refused for two separate reasons. Pan mode is switched off again before the
  // layout is locked, so that the second refusal can come only from the lock.
  state.canvasView().setIsCanvasPanMode(true);
  EXPECT_FALSE(dropAt(*good, {100, 100}));
  state.canvasView().setIsCanvasPanMode(false);
  state.setLayoutLocked(true);
  EXPECT_FALSE(drop.accepts(*good));
  EXPECT_FALSE(dropAt(*good, {100, 100}));
  EXPECT_TRUE(state.placements().empty());
}

}  // namespace
}  // namespace glimra

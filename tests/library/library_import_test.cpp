#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <cstdio>

#include "library_manager_fixture.h"
#include "model/glim_package.h"
#include "platform/file_io.h"
#include "support/event_wait.h"
#include "support/held_workers.h"

namespace glimra::testing {
namespace {

using Kind = StickerCutLayer::Kind;

struct ImportFixture : LibraryFixture {
  // Art/ with a transparent PNG, an opaque JPEG, an SVG, a corrupt PNG, a hidden PNG and a
  // tall photo stored sideways; Art/Cats with the same cat, a2 and a10; Art/Cats/Small with
  // a different file also called cat.png.
  QString writeArtFolder() {
    writeImage(input("Art/cat.png"), discOnTransparent(160, 120), "png");
    writeImage(input("Art/photo.jpg"), blobOnWhite(200, 160), "jpeg");
    writeBytes(input("Art/shape.svg"), squareSVG());
    writeBytes(input("Art/broken.png"), QByteArray("not an image at all, just text"));
    writeImage(input("Art/.hidden.png"), discOnTransparent(40, 40), "png");
    writeImage(input("Art/notes.txt.tif"), discOnTransparent(40, 40), "tiff");
    writeImage(input("Art/tall.jpg"), blobOnWhite(4400, 300), "jpeg",
               QImageIOHandler::TransformationRotate90);
    QFile::copy(input("Art/cat.png"), input("Art/Cats/cat.png"));
    writeImage(input("Art/Cats/a10.png"), discOnTransparent(50, 50, Qt::blue), "png");
    writeImage(input("Art/Cats/a2.png"), discOnTransparent(60, 50, Qt::green), "png");
    writeImage(input("Art/Cats/Small/cat.png"), discOnTransparent(90, 90, Qt::black), "png");
    return input("Art");
  }
};

TEST_F(ImportFixture, FolderImportGroupsNamesTracesAndSkips) {
  const QString art = writeArtFolder();
  finish(manager->importFolder(art, *state));

  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Art", "Cats", "Cats/Small"}));
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"cat", "photo", "shape", "tall"}))
      << "the corrupt file, the hidden file and the .tif are not imported";
  EXPECT_EQ(stickerNames(1), (std::vector<std::string>{"a2", "a10"}))
      << "the second copy of cat.png is a duplicate; numbers sort by value";
  EXPECT_EQ(stickerNames(2), (std::vector<std::string>{"cat 2"}))
      << "another file of the same name";

  for (const std::string name : {"cat", "photo", "tall", "a2", "a10", "cat 2"}) {
    const Sticker& sticker = stickerNamed(name);
    ASSERT_EQ(sticker.cutLayers.size(), 1u) << name;
    EXPECT_EQ(sticker.cutLayers[0].kind, Kind::imageTrace) << name;
    EXPECT_EQ(sticker.cutLayers[0].name, "Cut 1");
    EXPECT_NE(sticker.cutLayers[0].path, CutPath::unitRectangle())
        << name << " has a traced outline";
    EXPECT_TRUE(sticker.cutLayers[0].appliesCutMargin);
  }
  const Sticker& shape = stickerNamed("shape");
  ASSERT_EQ(shape.cutLayers.size(), 1u);
  EXPECT_EQ(shape.cutLayers[0].kind, Kind::svg);
  EXPECT_EQ(shape.cutLayers[0].cutMarginMM, 0);

  const Sticker& cat = stickerNamed("cat");
  EXPECT_EQ(cat.sourceFileName, "cat.png");
  EXPECT_EQ(fileBytes(QString::fromStdString(*cat.fileURL)), fileBytes(input("Art/cat.png")))
      << "small files are stored byte for byte";
  EXPECT_TRUE(
      QString::fromStdString(*cat.fileURL).startsWith(LibraryManager::libraryAssetsDirectory()));

  // The sideways photo is re-encoded upright, within 1200 x 2100.
  QImageReader tall(QString::fromStdString(*stickerNamed("tall").fileURL));
  EXPECT_EQ(tall.size(), QSize(143, 2100));
  EXPECT_EQ(tall.transformation(), QImageIOHandler::TransformationNone);

  EXPECT_EQ(QDir(LibraryManager::libraryAssetsDirectory()).entryList(QDir::Files).size(), 7)
      << "the duplicate's stored copy is deleted";
  EXPECT_EQ(manager->activeScanCount(), 0);

  // Importing the same folder again adds nothing and leaves no stray copies.
  const auto before = state->library();
  finish(manager->importFolder(art, *state));
  EXPECT_EQ(state->library(), before);
  EXPECT_EQ(QDir(LibraryManager::libraryAssetsDirectory()).entryList(QDir::Files).size(), 7);
}

TEST_F(ImportFixture, ImportTaskKeepsScanningUntilTracedAndMarksDirty) {
  writeImage(input("one.png"), discOnTransparent(80, 80), "png");
  std::vector<bool> scanning;
  QObject::connect(manager.get(), &LibraryManager::isScanningChanged,
                   [&] { scanning.push_back(manager->isScanning()); });
  finish(manager->importDroppedFiles({input("one.png"), input("missing.png")}, std::nullopt));
  EXPECT_TRUE(manager->isDirty());
  EXPECT_FALSE(manager->isScanning());
  EXPECT_EQ(scanning, (std::vector<bool>{true, true, true, false}))
      << "the tracing pass raises the count to 2";
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Imported Files"}));
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"one"}));
}

TEST_F(ImportFixture, FilesDroppedOnAGroupJoinItAndNamesStayUnique) {
  writeImage(input("a/Logo.png"), discOnTransparent(80, 80), "png");
  writeImage(input("b/Logo.png"), discOnTransparent(70, 80), "png");
  writeImage(input("c/Logo.png"), discOnTransparent(60, 80), "png");
  writeImage(input("badge.png"), discOnTransparent(50, 80), "png");
  finish(manager->importFiles({input("a/Logo.png")}, std::nullopt, *state));
  const Uuid group = state->library().at(0).id;
  manager->renameGroup(group, "Brand", nullptr);
  finish(manager->importFiles({input("b/Logo.png"), input("c/Logo.png")}, group, *state));
  finish(manager->importFiles({input("badge.png")}, Uuid::random(), *state));
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Brand", "Imported Files"}));
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"Logo", "Logo 2", "Logo 3"}));
  EXPECT_EQ(stickerNames(1), (std::vector<std::string>{"badge"}));
}

TEST_F(ImportFixture, ImageDroppedOnTheSheetIsTracedOrFoundAgain) {
  writeImage(input("drop.png"), discOnTransparent(100, 100), "png");
  const auto first = finish(manager->importDroppedImage(input("drop.png"), *state));
  ASSERT_TRUE(first.value && *first.value);
  const Sticker placed = **first.value;
  ASSERT_EQ(placed.cutLayers.size(), 1u) << "returned with its traced layer";
  EXPECT_EQ(placed.cutLayers[0].kind, Kind::imageTrace);
  EXPECT_TRUE(manager->isDirty());

  manager->setIsDirty(false);
  writeBytes(input("again/drop.png"), fileBytes(input("drop.png")));
  const auto second = finish(manager->importDroppedImage(input("again/drop.png"), *state));
  ASSERT_TRUE(second.value && *second.value);
  EXPECT_EQ((*second.value)->id, placed.id);
  EXPECT_FALSE(manager->isDirty());
  EXPECT_EQ(QDir(LibraryManager::libraryAssetsDirectory()).entryList(QDir::Files).size(), 1);
}

TEST_F(ImportFixture, ImageDroppedOnTheSheetIsStoredOnTheWorkersNotTheMainThread) {
  writeImage(input("drop.png"), discOnTransparent(100, 100), "png");
  // With every worker held, a drop that hashed, decoded or wrote on the calling thread would
  // have its sticker before the workers are let go.
  HeldWorkers workers;
  QCoro::Task<std::optional<Sticker>> drop = manager->importDroppedImage(input("drop.png"), *state);
  QCoreApplication::processEvents();
  EXPECT_FALSE(drop.isReady());
  EXPECT_TRUE(state->library().empty());
  EXPECT_TRUE(QDir(LibraryManager::libraryAssetsDirectory()).isEmpty());

  workers.release();
  const auto placed = finish(std::move(drop));
  ASSERT_TRUE(placed.value && *placed.value);
  ASSERT_EQ((*placed.value)->cutLayers.size(), 1u);
  EXPECT_NE((*placed.value)->cutLayers[0].path, CutPath::unitRectangle());
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"drop"}));
}

// Qt's painting hands its parallel work to Qt's shared pool and waits for it: with every
// thread of that pool busy, as under a long paint, photos dropped on the sheet or the library
// are still stored and traced, since the import works on threads of its own.
TEST_F(ImportFixture, ImportGoesOnWhileQtsSharedPoolIsHeld) {
  writeImage(input("drop.png"), discOnTransparent(100, 100), "png");
  writeImage(input("a.png"), discOnTransparent(80, 80), "png");
  writeImage(input("b.png"), discOnTransparent(60, 80), "png");
  HeldWorkers painting(*QThreadPool::globalInstance());

  const auto dropped = finish(manager->importDroppedImage(input("drop.png"), *state));
  ASSERT_TRUE(dropped.value && *dropped.value);
  finish(manager->importFiles({input("a.png"), input("b.png")}, std::nullopt, *state));
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"drop", "a", "b"}));
  state->library().forEachSticker([](const Sticker& sticker) {
    ASSERT_EQ(sticker.cutLayers.size(), 1u) << sticker.name;
    EXPECT_NE(sticker.cutLayers[0].path, CutPath::unitRectangle()) << sticker.name << " is traced";
  });
}

// A FIFO named like a photo would hold its import's read, and the quit that waits for the
// import, until something writes to it, and a device may never end: each is refused before it
// is read, the drop on the sheet and the import each saying why.
TEST_F(ImportFixture, AFifoNamedLikeAPhotoIsRefusedUnread) {
  writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
  const QString fifo = input("photo.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // A device read for ever.
  const QString endless = input("zero.png");
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), endless));
  dialogs.alertAnswers = {{}, {}};

  const auto dropped = finish(manager->importDroppedImage(fifo, *state));
  finish(manager->importFiles({fifo, input("cat.png"), endless}, std::nullopt, *state));
  // A read held by the FIFO is let go, so that a failure here never hangs the run.
  if (const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
      writer >= 0)
    ::close(writer);

  ASSERT_TRUE(dropped.value);
  EXPECT_FALSE(*dropped.value) << "nothing to place";
  ASSERT_EQ(dialogs.alerts.size(), 2u) << "the drop and the import each say why";
  const std::string fifoRefused = "Could not open \u201Cphoto.png\u201D: it is not a regular file";
  EXPECT_EQ(dialogs.alerts[0].message.toStdString(), fifoRefused);
  EXPECT_EQ(dialogs.alerts[1].message.toStdString(),
            fifoRefused + "\nCould not open \u201Czero.png\u201D: it is not a regular file");
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"cat"}));
}

TEST_F(ImportFixture, LargeFolderAsksFirst) {
  QDir().mkpath(input("many"));
  for (int i = 0; i <= 1000; ++i)
    writeBytes(input(QString("many/f%1.png").arg(i)), QByteArray("x"));
  dialogs.openAnswers.push_back({input("many")});
  dialogs.alertAnswers.push_back({1, false});
  manager->addFolder();
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message, "Large Import");
  EXPECT_TRUE(
      dialogs.alerts[0].informativeText.startsWith("This folder contains 1,001 image files ("))
      << dialogs.alerts[0].informativeText.toStdString();
  EXPECT_EQ(dialogs.alerts[0].buttons, (QStringList{"Import Anyway", "Cancel"}));
  EXPECT_FALSE(manager->isScanning()) << "Cancel imports nothing";
  EXPECT_TRUE(state->library().empty());

  QFile::remove(input("many/f1000.png"));
  dialogs.openAnswers.push_back({input("many")});
  manager->addFolder();
  EXPECT_EQ(dialogs.alerts.size(), 1u) << "1000 files ask nothing";
  QElapsedTimer timer;
  timer.start();
  while (manager->isScanning() && timer.elapsed() < kEventWaitCap.count())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(manager->isDirty()) << "the import ran, although none of the files decodes";
}

TEST(LibraryDownsampling, LargeImagesAreReencodedToFit) {
  QTemporaryDir folder;
  struct Case {
    QSize size;
    std::optional<QSize> stored;
  };
  for (const Case& c :
       {Case{{2400, 4200}, std::nullopt}, Case{{2401, 100}, QSize(1200, 50)},
        Case{{3000, 5000}, QSize(1200, 2000)}, Case{{5000, 5000}, QSize(1200, 1200)}}) {
    const QString path =
        writeImage(folder.filePath("i.jpg"), blobOnWhite(c.size.width(), c.size.height()), "jpeg");
    const auto bytes = LibraryManager::downsampledImageData(readFile(path), "jpg");
    ASSERT_EQ(bytes.has_value(), c.stored.has_value()) << c.size.width();
    if (!bytes) continue;
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*bytes, "JPEG"));
    EXPECT_EQ(decoded.size(), *c.stored);
  }
}

TEST(LibraryDownsampling, PhotoTakenSidewaysStaysUpright) {
  QTemporaryDir folder;
  // Stored 4400 x 600 with the tag that turns it a quarter: seen as 600 x 4400. The top of
  // the picture, as seen, is red.
  QImage stored(4400, 600, QImage::Format_RGB32);
  stored.fill(Qt::white);
  QPainter(&stored).fillRect(QRect(0, 0, 400, 600), Qt::red);  // the left of the stored pixels
  const QString path = writeImage(folder.filePath("phone.jpg"), stored, "jpeg",
                                  QImageIOHandler::TransformationRotate90);
  const auto bytes = LibraryManager::downsampledImageData(readFile(path), "jpg");
  ASSERT_TRUE(bytes);
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(*bytes, "JPEG"));
  EXPECT_EQ(decoded.size(), QSize(286, 2100));
  const QColor top = decoded.pixelColor(decoded.width() / 2, 20);
  const QColor bottom = decoded.pixelColor(decoded.width() / 2, decoded.height() - 20);
  EXPECT_GT(top.red(), 200);
  EXPECT_LT(top.green(), 80) << "the red end is at the top";
  EXPECT_GT(bottom.green(), 200);
}

TEST_F(ImportFixture, SameFileTwiceHasOneHashWhateverItsName) {
  writeImage(input("x.png"), discOnTransparent(30, 30), "png");
  QFile::copy(input("x.png"), input("y.png"));
  EXPECT_EQ(LibraryManager::fileSHA256Hex(input("x.png")),
            LibraryManager::fileSHA256Hex(input("y.png")));
  EXPECT_EQ(LibraryManager::fileSHA256Hex(input("x.png"))->size(), 64u);
  EXPECT_FALSE(LibraryManager::fileSHA256Hex(input("none.png")));
  finish(manager->importFiles({input("x.png"), input("y.png")}, std::nullopt, *state));
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"x", "y"}))
      << "two names of one file are both kept";
}

// Puts `from` at `path` in one step, as a program finishing a download renames it into place.
void putInPlace(const QString& from, const QString& path) {
  ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(path).constData()),
            0);
}

// A sticker package that another program is still writing when an import reaches it (a
// download, a sync tool) is read again on the worker, the window going on meanwhile, and its
// sticker joins once the file is whole; one that keeps changing adds nothing, and the user is
// told, as when it is opened.
TEST_F(ImportFixture, APackageStillBeingWrittenJoinsOnceWholeOrIsNamed) {
  GlimPackage package;
  package.schemaVersion = 2;
  package.sticker.id = Uuid::random();
  package.sticker.name = "Packed";
  package.sticker.imageFileExtension = "png";
  QBuffer png;
  png.open(QIODevice::WriteOnly);
  discOnTransparent(30, 20).save(&png, "PNG");
  package.sticker.imageData = png.data();
  package.write(input("whole.glim"));
  // Never the size it says it is, at every read: a file still being written.
  const auto putGrowing = [this](const QString& path) {
    const QString link = input("growing.glim");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/status"), link));
    putInPlace(link, path);
  };
  const auto putWhole = [this](const QString& path) {
    ASSERT_TRUE(QFile::copy(input("whole.glim"), path + ".part"));
    putInPlace(path + ".part", path);
  };

  struct Road {
    const char* name;
    QString path;
    std::string group;
    std::function<QCoro::Task<void>(ImportFixture&, const QString& path)> import;
  };
  const Road roads[] = {
      {"Add Files and drops on the library", input("Files/packed.glim"), "Imported Files",
       [](ImportFixture& f, const QString& path) {
         return f.manager->importDroppedFiles({path}, std::nullopt);
       }},
      {"Add Folder", input("Folder/packed.glim"), "Folder",
       [](ImportFixture& f, const QString& path) {
         return f.manager->importFolder(QFileInfo(path).absolutePath(), *f.state);
       }},
      {"a drop on the sheet", input("Sheet/packed.glim"), "Imported Files",
       [](ImportFixture& f, QString path) -> QCoro::Task<void> {
         co_await f.manager->adoptDroppedPackage(path, *f.state);
       }},
  };
  for (const Road& road : roads) {
    for (const bool finished : {true, false}) {
      SCOPED_TRACE(std::string(road.name) + (finished ? ", finished" : ", never finished"));
      finish(manager->clearLibraryAndStorage());
      dialogs.alerts.clear();
      dialogs.alertAnswers.clear();
      if (!finished) dialogs.alertAnswers.push_back({});
      QDir().mkpath(QFileInfo(road.path).absolutePath());
      // The folder's scan finds the package whole (it takes no links); the writer starts
      // over as the import begins.
      QMetaObject::Connection scanned;
      if (road.group == "Folder") {
        putWhole(road.path);
        scanned = QObject::connect(&manager->importProgress(), &ImportProgress::changed, [&] {
          QObject::disconnect(scanned);
          putGrowing(road.path);
        });
      } else {
        putGrowing(road.path);
      }
      QCoro::Task<void> import = road.import(*this, road.path);
      QObject::disconnect(scanned);
      EXPECT_FALSE(import.isReady()) << "the package is read on the worker";
      if (finished) putWhole(road.path);
      finish(std::move(import));

      if (finished) {
        std::vector<std::pair<std::string, Uuid>> held;
        for (const StickerGroup& group : state->library()) {
          for (const Sticker& sticker : group.stickers) held.emplace_back(group.name, sticker.id);
        }
        EXPECT_EQ(held,
                  (std::vector<std::pair<std::string, Uuid>>{{road.group, package.sticker.id}}));
        EXPECT_TRUE(dialogs.alerts.empty());
      } else {
        EXPECT_TRUE(state->library().empty());
        std::vector<QString> told;
        for (const Alert& alert : dialogs.alerts) told.push_back(alert.message);
        EXPECT_EQ(told, std::vector<QString>{
                            "\u201Cpacked.glim\u201D changed while it was being opened and was not "
                            "added to the library. Open it again once it is complete."});
      }
      QFile::remove(road.path);
    }
  }
}

}  // namespace
}  // namespace glimra::testing

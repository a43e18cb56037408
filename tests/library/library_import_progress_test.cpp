#include <QRegularExpression>
#include <QTest>
#include <map>
#include <set>

#include "library_manager_fixture.h"
#include "platform/app_pools.h"
#include "platform/source_reads.h"
#include "support/event_wait.h"
#include "support/held_reads.h"

namespace glimra::testing {
namespace {

// What the library and the import's count held each time the library changed.
struct Sighting {
  std::map<std::string, bool> stickers;  // name -> has its cut line
  qsizetype done = 0;
  qsizetype total = 0;
};

struct ImportProgressFixture : LibraryFixture {
  std::vector<Sighting> sightings;

  ImportProgressFixture() {
    QObject::connect(state.get(), &AppState::libraryChanged, [this] {
      Sighting seen{{}, manager->importProgress().done(), manager->importProgress().total()};
      state->library().forEachSticker([&seen](const Sticker& sticker) {
        seen.stickers[sticker.name] = !sticker.cutLayers.empty();
      });
      sightings.push_back(seen);
    });
  }

  // `count` small cut-outs, photo-0.png onwards, in a folder "Photos".
  QString writePhotos(int count) {
    for (int i = 0; i < count; ++i)
      writeImage(input(QString("Photos/photo-%1.png").arg(i)),
                 discOnTransparent(120 + i, 90, QColor::fromHsv(i * 29 % 360, 200, 200)), "png");
    return input("Photos");
  }

  std::size_t totalStickers() const {
    std::size_t count = 0;
    state->library().forEachSticker([&count](const Sticker&) { ++count; });
    return count;
  }

  std::size_t storedFileCount() const {
    return QDir(LibraryManager::libraryAssetsDirectory()).entryList(QDir::Files).size();
  }
};

TEST_F(ImportProgressFixture, StickersJoinOneByOneWhileImportingAndTheirCutLinesFollow) {
  const QString photos = writePhotos(6);
  writeBytes(input("Photos/photo-3b.png"), QByteArray("not an image, and it stops nothing"));
  std::vector<std::pair<qsizetype, qsizetype>> counts;
  QObject::connect(&manager->importProgress(), &ImportProgress::changed, [&] {
    counts.emplace_back(manager->importProgress().done(), manager->importProgress().total());
  });
  std::vector<qsizetype> failed;
  QObject::connect(&manager->importProgress(), &ImportProgress::changed,
                   [&] { failed.push_back(manager->importProgress().failed()); });

  finish(manager->importFolder(photos, *state));

  ASSERT_FALSE(sightings.empty());
  EXPECT_EQ(sightings.front().stickers.size(), 1u) << "the first sticker is shown on its own";
  EXPECT_LT(sightings.front().done, sightings.front().total) << "while the import goes on";
  for (std::size_t i = 1; i < sightings.size(); ++i)
    EXPECT_LE(sightings[i].stickers.size(), sightings[i - 1].stickers.size() + 1)
        << "one sticker at a time";
  for (int i = 0; i < 6; ++i) {
    const std::string name = "photo-" + std::to_string(i);
    const auto first = std::find_if(sightings.begin(), sightings.end(), [&](const Sighting& seen) {
      return seen.stickers.contains(name);
    });
    ASSERT_NE(first, sightings.end()) << name;
    EXPECT_FALSE(first->stickers.at(name)) << name << " is shown before it is traced";
    EXPECT_TRUE(sightings.back().stickers.at(name)) << name << " gets its cut line";
  }
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"photo-0", "photo-1", "photo-2", "photo-3",
                                                       "photo-4", "photo-5"}))
      << "in the order of the files, the broken one left out";

  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.front(), std::make_pair(qsizetype{0}, qsizetype{7}));
  for (std::size_t i = 1; i + 1 < counts.size(); ++i) {
    EXPECT_GE(counts[i].first, counts[i - 1].first) << "the count only goes up";
    EXPECT_EQ(counts[i].second, 7);
  }
  EXPECT_EQ(counts[counts.size() - 2], std::make_pair(qsizetype{7}, qsizetype{7}));
  EXPECT_EQ(counts.back(), std::make_pair(qsizetype{0}, qsizetype{0})) << "reset at the end";
  EXPECT_EQ(failed[failed.size() - 2], 1) << "the broken file is reported";
  EXPECT_FALSE(manager->importProgress().isRunning());
}

TEST_F(ImportProgressFixture, CancelKeepsWhatIsImportedAndStartsNothingMore) {
  const int files = importPool().maxThreadCount() + 6;
  const QString photos = writePhotos(files);
  QObject::connect(state.get(), &AppState::libraryChanged,
                   [this] { manager->importProgress().cancel(); });

  finish(manager->importDroppedFiles(
      QDir(photos).entryList(QDir::Files).replaceInStrings(QRegularExpression("^"), photos + "/"),
      std::nullopt));

  const auto kept = stickerNames(0);
  EXPECT_GE(kept.size(), 1u);
  EXPECT_LT(kept.size(), static_cast<std::size_t>(files)) << "the rest is not imported";
  // Stopped as its first photo joined, before that photo's trace began.
  for (const std::string& name : kept)
    EXPECT_TRUE(stickerNamed(name).cutLayers.empty()) << name << " was traced once stopped";
  EXPECT_EQ(storedFileCount(), kept.size()) << "stored copies of dropped files are removed";
  EXPECT_FALSE(manager->isScanning());
  EXPECT_TRUE(manager->isDirty());
  EXPECT_EQ(manager->importProgress().total(), 0);

  // A later import is not cancelled by the earlier request.
  QObject::disconnect(state.get(), &AppState::libraryChanged, nullptr, nullptr);
  finish(manager->importFolder(photos, *state));
  EXPECT_EQ(totalStickers(), static_cast<std::size_t>(files));
}

// A read given up frees its lane: an import of a folder on a share that stopped answering, the
// read of every lane held, and stopped from its row, holds neither a later import nor a photo
// dropped on the sheet. What its reads bring when they land at last is neither stored nor
// traced.
TEST_F(ImportProgressFixture, AStoppedImportStillReadingHoldsNoImportAfterIt) {
  const int lanes = importPool().maxThreadCount();
  const QString share = writePhotos(lanes);
  writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
  writeImage(input("drop.png"), discOnTransparent(70, 50), "png");
  HeldReadsOf reads(*manager, &LibraryManager::importReadBegins, share);
  QCoro::Task<void> stalled = manager->importFolder(share, *state);
  // The folder reads a few photos at once; its other lanes wait their turn behind them.
  for (int read = 0; read < std::min(lanes, SourceReads::kReadsAtOnce); ++read)
    ASSERT_TRUE(reads.oneBegan(kEventWaitCapMs));
  manager->importProgress().cancel();

  finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
  const auto dropped = finish(manager->importDroppedImage(input("drop.png"), *state));
  ASSERT_TRUE(dropped.value && *dropped.value);
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"cat", "drop"}));
  for (const std::string name : {"cat", "drop"})
    EXPECT_EQ(stickerNamed(name).cutLayers.size(), 1u) << name << " is traced";

  for (int lane = 0; lane < lanes; ++lane) reads.letOneGo();
  finish(std::move(stalled));
  EXPECT_EQ(totalStickers(), 2u);
  EXPECT_EQ(storedFileCount(), 2u) << "a photo read for the stopped import was stored";
}

// A folder on a share where every third file never answers its read, named among the others,
// more of them than the import has lanes: once those reads have waited a while (virtual time),
// every readable photo comes in past them, traced, while the import still runs and says which
// files it waits for. Its Cancel gives them up: nothing they bring when they answer at last is
// kept.
TEST_F(ImportProgressFixture, AFolderGoesPastFilesWhoseReadsDoNotAnswer) {
  const int lanes = importPool().maxThreadCount() + SourceReads::kReadsAtOnce;
  const int count = 3 * std::min(lanes + 1, SourceReads::kStalledAtMost);
  const QString share = writePhotos(count);
  QStringList hanging;
  std::set<std::string> readable;
  for (int i = 0; i < count; ++i) {
    const QString path = QString("%1/photo-%2.png").arg(share).arg(i);
    if (i % 3 == 1) {
      hanging << path;
    } else {
      readable.insert("photo-" + std::to_string(i));
    }
  }
  HeldReadsOf reads(*manager, &LibraryManager::importReadBegins,
                    [hanging](const QString& path) { return hanging.contains(path); });
  const auto import = start(manager->importFolder(share, *state));
  const auto names = [this] {
    std::set<std::string> seen;
    state->library().forEachSticker([&seen](const Sticker& sticker) {
      if (!sticker.cutLayers.empty()) seen.insert(sticker.name);
    });
    return seen;
  };
  // Time passes for the reads, in the clock the import was given.
  const auto later = [this] {
    clock.advance(SourceReads::kStalledAfter);
    return true;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return later() && names() == readable; }, kEventWaitCapMs))
      << names().size() << " of " << readable.size() << " readable photos came in";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return later() && manager->importProgress().waitingFor().size() == hanging.size(); },
      kEventWaitCapMs));
  QStringList waiting = manager->importProgress().waitingFor();
  waiting.sort();
  hanging.sort();
  EXPECT_EQ(waiting, hanging);
  EXPECT_FALSE(import->finished);
  EXPECT_TRUE(manager->isScanning()) << "the import still waits for its stalled files";

  manager->importProgress().cancel();
  EXPECT_TRUE(manager->importProgress().waitingFor().isEmpty());
  EXPECT_FALSE(manager->isScanning());
  reads.letAllGo();
  ASSERT_TRUE(QTest::qWaitFor([&] { return import->finished; }, kEventWaitCapMs));
  EXPECT_EQ(totalStickers(), readable.size()) << "a file given up was kept";
  EXPECT_EQ(storedFileCount(), readable.size());
}

}  // namespace
}  // namespace glimra::testing

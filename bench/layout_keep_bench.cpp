#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "photo_library_home.h"
#include "scoped_data_home.h"
#include "state/app_state.h"
#include "state/document_files.h"
#include "state/layout_recovery.h"

namespace glimra {
namespace {

// The megabytes of images of the layout kept: 256 by default, GLIMRA_BENCH_KEEP_MB for the
// gigabyte and more of a user's sheet of photos (generated, so several seconds more).
qint64 keptImageMegabytes() {
  const int asked = qEnvironmentVariableIntValue("GLIMRA_BENCH_KEEP_MB");
  return asked > 0 ? asked : 256;
}

// 20 MB photos that do not compress, as a camera's do, each a sticker of the library.
std::vector<Sticker> largePhotos(const QString& folder, qint64 megabytes) {
  constexpr qint64 kPhotoBytes = qint64{20} << 20;
  std::vector<Sticker> stickers;
  QByteArray bytes(kPhotoBytes, Qt::Uninitialized);
  for (qint64 made = 0; made < megabytes << 20; made += kPhotoBytes) {
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / 4);
    const QString path = folder + QStringLiteral("/photo-%1.jpg").arg(stickers.size());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.name = "Photo " + std::to_string(stickers.size() + 1);
    sticker.fileURL = path.toStdString();
    // As a library keeps it: its hash known from the import.
    sticker.sourceFileHash = std::string(64, 'a');
    stickers.push_back(std::move(sticker));
  }
  return stickers;
}

// The keep at a logout of a layout of large photos, saved once (its images' texts kept, as
// after an open or a save) and changed since: the time from the keep's start to its file in
// place and read back, which must stay well within the 8 s the desktop leaves (1.5 GB of
// file on this machine), and its size. GLIMRA_BENCH_KEEP_DIR puts the photos, the layout and
// the data folder the keep is written to elsewhere (a tmpfs, a slow stick).
void BM_KeepOfLargeLayout(benchmark::State& state) {
  const QString under = qEnvironmentVariable("GLIMRA_BENCH_KEEP_DIR");
  const QTemporaryDir photos(under.isEmpty() ? QString()
                                             : under + QStringLiteral("/photos-XXXXXX"));
  PhotoLibraryHome home;
  const ScopedDataHome dataHome(photos.filePath("data"));
  PhotoSheet sheet = photoSheetOf(largePhotos(photos.path(), keptImageMegabytes()), 10,
                                  Point{40, 40}, Size{70, 50}, Size{60, 45});
  if (sheet.placements.empty()) state.SkipWithError("the photos could not be written");
  std::vector<Placement> placements = sheet.placements;
  home.state.setLibrary(StickerLibrary({std::move(sheet.group)}));
  home.state.setPlacements(placements);
  home.state.sheetPreviewRenderer = [](const AppState&, int) {
    return [] { return std::optional<QByteArray>(QByteArray("preview")); };
  };
  const QString own = photos.filePath("Layout.glimra");
  if (!home.state.writeDocument(own)) state.SkipWithError("the layout was not saved");
  qint64 fileBytes = 0;
  for (auto _ : state) {
    placements.front().position.x += 1;
    home.state.setPlacements(placements);
    QElapsedTimer timer;
    timer.start();
    const LayoutRecovery::Kept kept = home.state.documentFiles().recovery().startKeeping().result();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    if (!kept.path) {
      state.SkipWithError(kept.failure.toStdString().c_str());
      break;
    }
    fileBytes = QFileInfo(*kept.path).size();
    home.state.documentFiles().recovery().note(kept);
  }
  state.counters["file_mb"] = static_cast<double>(fileBytes) / 1e6;
}
BENCHMARK(BM_KeepOfLargeLayout)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace glimra

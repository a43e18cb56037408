#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>
#include <utility>

#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "ui/mainwindow/library_sidebar_view.h"

namespace glimra {
namespace {

constexpr int kGroups = 20;
constexpr int kStickersPerGroup = 100;
constexpr int kDistinctImages = 20;

// The sidebar of a library of 2000 stickers in 20 groups, each sticker with its own image
// file, at the size of a tall window's pane.
struct LargeLibrarySidebar {
  QTemporaryDir folder;
  AppState state;
  LibraryManager library;
  UndoManager undo;
  DeferredCutResolver cuts{nullptr};
  std::unique_ptr<LibrarySidebarView> sidebar;

  LargeLibrarySidebar() {
    library.setState(&state);
    QStringList originals;
    for (int i = 0; i < kDistinctImages; ++i) {
      QImage image(320, 320, QImage::Format_ARGB32);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setBrush(QColor::fromHsv(i * 360 / kDistinctImages, 200, 230));
      painter.drawEllipse(QRectF(30 + i, 40, 260 - 2 * i, 240));
      painter.end();
      originals.push_back(folder.filePath(QStringLiteral("original%1.png").arg(i)));
      image.save(originals.back());
    }
    std::vector<StickerGroup> groups;
    for (int g = 0; g < kGroups; ++g) {
      StickerGroup group{Uuid::random(), "Group " + std::to_string(g + 1)};
      for (int s = 0; s < kStickersPerGroup; ++s) {
        const QString path = folder.filePath(QStringLiteral("sticker-%1-%2.png").arg(g).arg(s));
        QFile::copy(originals[(g + s) % kDistinctImages], path);
        group.stickers.push_back(Sticker{.id = Uuid::random(),
                                         .name = "Sticker " + std::to_string(s),
                                         .fileURL = path.toStdString()});
      }
      groups.push_back(std::move(group));
    }
    state.setLibrary(std::move(groups));
    sidebar = std::make_unique<LibrarySidebarView>(WindowContext{state, library, undo, cuts});
    sidebar->resize(280, 900);
    sidebar->show();
    QCoreApplication::processEvents();
  }

  QWidget& viewport() const { return *sidebar->scrollArea()->viewport(); }
  QScrollBar& scrollBar() const { return *sidebar->scrollArea()->verticalScrollBar(); }

  void paintViewport() {
    static QImage target(280, 900, QImage::Format_ARGB32_Premultiplied);
    viewport().render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }

  // Made on first use and let go with the application, whose widgets it holds.
  static LargeLibrarySidebar& shared() {
    static LargeLibrarySidebar* sidebar = nullptr;
    if (!sidebar) {
      sidebar = new LargeLibrarySidebar();
      qAddPostRoutine([] {
        // The cache's worker must not decode once the application has gone.
        while (!sidebar->sidebar->groupList()->areThumbnailsSettled()) {
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        delete std::exchange(sidebar, nullptr);
      });
    }
    return *sidebar;
  }
};

// One step of a scroll through the whole list: the scroll position moves by a wheel step and
// the viewport is painted, with the thumbnails that have arrived from the cache's worker.
void BM_LibrarySidebarScrollPaintOf2000Stickers(benchmark::State& state) {
  LargeLibrarySidebar& sidebar = LargeLibrarySidebar::shared();
  QScrollBar& bar = sidebar.scrollBar();
  int position = 0;
  for (auto _ : state) {
    state.PauseTiming();
    position = position + 60 > bar.maximum() ? 0 : position + 60;
    bar.setValue(position);
    QCoreApplication::processEvents();  // arrivals of loaded thumbnails, not part of a paint
    state.ResumeTiming();
    sidebar.paintViewport();
  }
}
BENCHMARK(BM_LibrarySidebarScrollPaintOf2000Stickers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra

namespace glimra {
namespace {

// The same viewport painted again where it stands (a hover or a selection change): every
// thumbnail it shows is already at hand.
void BM_LibrarySidebarRepaintInPlace(benchmark::State& state) {
  LargeLibrarySidebar& sidebar = LargeLibrarySidebar::shared();
  sidebar.scrollBar().setValue(sidebar.scrollBar().maximum() / 2);
  QElapsedTimer settled;
  settled.start();
  while (settled.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  for (auto _ : state) sidebar.paintViewport();
}
BENCHMARK(BM_LibrarySidebarRepaintInPlace)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "library/library_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/media_selection.h"

namespace glimra {
namespace {

// One refresh of the inspector after the sheet's media changed: the seven field assignments
// of a media switch mark it stale once, and the next turn of the event loop refreshes the
// built panel in place, lays it out and paints it (goal: under 2 ms).
void BM_InspectorRefreshAfterMediaChange(benchmark::State& run) {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{nullptr, &defaults, &knownPrinters}};
  LibraryManager library;
  InspectorView view(state, library);
  view.resize(320, 1200);
  view.show();
  QApplication::processEvents();

  const std::vector<CustomMediaType> media = CustomMediaType::builtInPresets();
  const QString custom =
      QStringLiteral("custom:") + QString::fromStdString(media.front().id.text());
  bool toCustom = true;
  for (auto _ : run) {
    run.PauseTiming();
    applyMediaSelection(state, toCustom ? custom : QStringLiteral("builtin:printAndCut"), media);
    toCustom = !toCustom;
    run.ResumeTiming();
    QApplication::processEvents();
    if (view.isStale()) run.SkipWithError("the inspector did not refresh");
  }
}
BENCHMARK(BM_InspectorRefreshAfterMediaChange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimra

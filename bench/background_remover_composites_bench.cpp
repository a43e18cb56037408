#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "geometry/background_remover.h"
#include "support/subject_composites.h"

namespace glimra {
namespace {

// Runs Remove Background over the composites `indices` picks from `series` and reports the
// median and tenth percentile of the intersection over union of each cut-out with its
// artwork, the share at 0.85 or better, and the refusals, which count as 0.
template <typename Series>
void measureSeries(benchmark::State& state, const std::vector<int>& indices, Series series) {
  std::vector<double> overlaps;
  int refused = 0;
  for (auto _ : state) {
    overlaps.clear();
    refused = 0;
    for (const int index : indices) {
      state.PauseTiming();
      const testing::SubjectComposite composite = series(index);
      state.ResumeTiming();
      if (composite.photo.isNull()) {
        state.SkipWithError("tools/setup installs the photographs and the artwork");
        return;
      }
      try {
        const QImage cut =
            BackgroundRemover::maskedImage(composite.photo, *testing::sharedSubjectSegmenter());
        state.PauseTiming();
        overlaps.push_back(testing::intersectionOverUnion(cut, composite.truth));
        state.ResumeTiming();
      } catch (const BackgroundRemover::Failure&) {
        overlaps.push_back(0);
        ++refused;
      }
    }
  }
  state.counters["composites"] = static_cast<double>(overlaps.size());
  state.counters["medianIoU"] = testing::percentile(overlaps, 0.5);
  state.counters["p10IoU"] = testing::percentile(overlaps, 0.1);
  state.counters["shareAtLeast085"] =
      static_cast<double>(std::count_if(overlaps.begin(), overlaps.end(),
                                        [](double overlap) { return overlap >= 0.85; })) /
      static_cast<double>(std::max<std::size_t>(1, overlaps.size()));
  state.counters["refused"] = refused;
}

std::vector<int> everyStep(int count, int step) {
  std::vector<int> indices;
  for (int index = 0; index < count; index += step) indices.push_back(index);
  return indices;
}

// How well Remove Background finds subjects whose outline is known: 200 composites of the
// fixed series (artwork with a soft shadow on real photographs), one in `step` of them per
// run so tools/bench stays quick.
void removeBackgroundComposites(benchmark::State& state) {
  measureSeries(state, everyStep(200, static_cast<int>(state.range(0))),
                [](int index) { return testing::subjectComposite(index); });
}
BENCHMARK(removeBackgroundComposites)
    ->Arg(5)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same over the second series: drawings with light flat fills, small subjects, still
// lifes, close-ups.
void removeBackgroundHardComposites(benchmark::State& state) {
  measureSeries(state, everyStep(static_cast<int>(state.range(0)), 1),
                [](int index) { return testing::hardComposite(index); });
}
BENCHMARK(removeBackgroundHardComposites)
    ->Arg(40)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same over stamps of a children's paint program, photographed and drawn (plants, people,
// toys, buildings), laid as the first series is: held out from all tuning, to tell a gain on
// the other series from a fit to them.
void removeBackgroundStampComposites(benchmark::State& state) {
  measureSeries(state, everyStep(static_cast<int>(state.range(0)), 1),
                [](int index) { return testing::stampComposite(index); });
}
BENCHMARK(removeBackgroundStampComposites)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace glimra

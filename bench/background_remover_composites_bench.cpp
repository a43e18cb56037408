#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "geometry/background_remover.h"
#include "support/subject_composites.h"

namespace glimra {
namespace {

// How well Remove Background finds subjects whose outline is known: 200 composites of the
// fixed series (artwork with a soft shadow on real photographs), one in `step` of them per
// run so tools/bench stays quick. Reports the median and the tenth percentile of the
// intersection over union of the cut-out with the artwork, and the share of composites at
// 0.85 or better; a refusal counts as 0.
void removeBackgroundComposites(benchmark::State& state) {
  const int step = static_cast<int>(state.range(0));
  std::vector<double> overlaps;
  for (auto _ : state) {
    overlaps.clear();
    for (int index = 0; index < 200; index += step) {
      state.PauseTiming();
      const testing::SubjectComposite composite = testing::subjectComposite(index);
      state.ResumeTiming();
      if (composite.photo.isNull()) {
        state.SkipWithError("tools/setup installs python3-skimage and the icon themes");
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
}
BENCHMARK(removeBackgroundComposites)
    ->Arg(5)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same over the second series (drawings with light flat fills, small subjects, still
// lifes, close-ups), with the refusals counted apart.
void removeBackgroundHardComposites(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<double> overlaps;
  int refused = 0;
  for (auto _ : state) {
    overlaps.clear();
    refused = 0;
    for (int index = 0; index < count; ++index) {
      state.PauseTiming();
      const testing::SubjectComposite composite = testing::hardComposite(index);
      state.ResumeTiming();
      if (composite.photo.isNull()) {
        state.SkipWithError("tools/setup installs python3-skimage and the icon themes");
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
  state.counters["shareAtLeast085"] =
      static_cast<double>(std::count_if(overlaps.begin(), overlaps.end(),
                                        [](double overlap) { return overlap >= 0.85; })) /
      static_cast<double>(std::max<std::size_t>(1, overlaps.size()));
  state.counters["refused"] = refused;
}
BENCHMARK(removeBackgroundHardComposites)
    ->Arg(40)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace glimra

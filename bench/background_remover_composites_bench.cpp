#include <benchmark/benchmark.h>

#include <QPainter>
#include <QRect>
#include <algorithm>
#include <iterator>
#include <vector>

#include "geometry/background_remover.h"
#include "support/subject_composites.h"

namespace glimra {
namespace {

constexpr double kGoodOverlap = 0.85;

double shareAtLeastGood(const std::vector<double>& overlaps) {
  return static_cast<double>(
             std::count_if(overlaps.begin(), overlaps.end(),
                           [](double overlap) { return overlap >= kGoodOverlap; })) /
         static_cast<double>(std::max<std::size_t>(1, overlaps.size()));
}

// Runs Remove Background over the composites `indices` picks from `series` and reports the
// median, lowest quarter and tenth percentile of the intersection over union of each cut-out
// with its artwork, the share at 0.85 or better, and the refusals, which count as 0. Gives
// each composite's overlap in the order of `indices`.
template <typename Series>
std::vector<double> measureSeries(benchmark::State& state, const std::vector<int>& indices,
                                  Series series) {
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
        return {};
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
  state.counters["p25IoU"] = testing::percentile(overlaps, 0.25);
  state.counters["p10IoU"] = testing::percentile(overlaps, 0.1);
  state.counters["shareAtLeast085"] = shareAtLeastGood(overlaps);
  state.counters["refused"] = refused;
  return overlaps;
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
// lifes, close-ups, which take turns by index; each kind's share at 0.85 or better is reported
// too, a dropped part or a cleared hole showing in its own kind (eight of ten is what the
// series reached).
void removeBackgroundHardComposites(benchmark::State& state) {
  const std::vector<double> overlaps =
      measureSeries(state, everyStep(static_cast<int>(state.range(0)), 1),
                    [](int index) { return testing::hardComposite(index); });
  const char* const kinds[] = {"lightDrawingsAtLeast085", "smallSubjectsAtLeast085",
                               "stillLifesAtLeast085", "closeUpsAtLeast085"};
  for (std::size_t kind = 0; kind < std::size(kinds); ++kind) {
    std::vector<double> ofKind;
    for (std::size_t index = kind; index < overlaps.size(); index += std::size(kinds))
      ofKind.push_back(overlaps[index]);
    state.counters[kinds[kind]] = shareAtLeastGood(ofKind);
  }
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

// How much of the opaque part (alpha at least half) two cut-outs of one size share: the pixels
// both cover over the pixels either covers; 1 when neither covers any.
double agreement(const QImage& a, const QImage& b) {
  long both = 0;
  long either = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const bool inA = qAlpha(rowA[x]) >= 128;
      const bool inB = qAlpha(rowB[x]) >= 128;
      both += inA && inB;
      either += inA || inB;
    }
  }
  return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

QImage cutOut(const QImage& photo) {
  try {
    return BackgroundRemover::maskedImage(photo, *testing::sharedSubjectSegmenter())
        .convertToFormat(QImage::Format_ARGB32);
  } catch (const BackgroundRemover::Failure&) {
    QImage nothing(photo.size(), QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    return nothing;
  }
}

// Plants with thin stalks, stems and fronds (stamps of a children's paint program, held out
// from all tuning) laid on real photographs, and the photo cropped so that their thin parts run
// off the frame at the left, the right, the top and both sides: how much each crop's cut-out
// agrees with the uncropped photo's over the same region (median and lowest), the thin parts
// being kept or cleared alike whether the frame cuts them or not.
void removeBackgroundCroppedPlants(benchmark::State& state) {
  const char* const plants[] = {"lavender.png",       "trees/liberia-palm.png", "trees/birch.png",
                                "lettuce_bolted.png", "trees/tree336.png",      "thyme.png"};
  const char* const scenes[] = {"grass.png", "gravel.png", "brick.png"};
  std::vector<double> agreements;
  for (auto _ : state) {
    agreements.clear();
    for (std::size_t index = 0; index < std::size(plants); ++index) {
      state.PauseTiming();
      const QImage plant =
          QImage(QStringLiteral("/usr/share/tuxpaint/stamps/plants/") + plants[index])
              .scaled(660, 660, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      QImage photo = QImage(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/") +
                            scenes[index % std::size(scenes)])
                         .convertToFormat(QImage::Format_RGB32)
                         .scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      state.ResumeTiming();
      if (plant.isNull() || photo.isNull()) {
        state.SkipWithError("tools/setup installs the photographs and the stamps");
        return;
      }
      const QRect at((photo.width() - plant.width()) / 2, photo.height() - plant.height() - 30,
                     plant.width(), plant.height());
      QPainter(&photo).drawImage(at.topLeft(), plant);
      const QImage whole = cutOut(photo);
      const int side = at.width() * 3 / 10;
      const QRect crops[] = {
          {at.left() + side, 0, photo.width() - at.left() - side, photo.height()},
          {0, 0, at.right() - side, photo.height()},
          {0, at.top() + at.height() / 4, photo.width(),
           photo.height() - at.top() - at.height() / 4},
          {at.left() + at.width() / 4, 0, at.width() / 2, photo.height()},
      };
      for (const QRect& crop : crops)
        agreements.push_back(agreement(cutOut(photo.copy(crop)), whole.copy(crop)));
    }
  }
  state.counters["crops"] = static_cast<double>(agreements.size());
  state.counters["medianAgreement"] = testing::percentile(agreements, 0.5);
  state.counters["lowestAgreement"] = *std::min_element(agreements.begin(), agreements.end());
}
BENCHMARK(removeBackgroundCroppedPlants)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace glimra

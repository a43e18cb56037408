/*
 * Times turning one large cut path into pretty-printed JSON text and reading it back, with both
 * benchmarks building the same outline before their timed loops.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "model/cut_path.h"

namespace glimra {
namespace {

// A traced outline of 2000 smooth nodes: the typical heaviest path a document carries.
CutPath tracedOutline() {
  std::vector<Point> points;
  // Stops one step short of a full turn, so the first point is not repeated at the end.
  for (int i = 0; i < 2000; ++i) {
    const double a = 2 * std::numbers::pi * i / 2000;
    // The radius stays between 0.35 and 0.45, which keeps every point's coordinates within 0.05 to
    // 0.95.
    const double r = 0.4 + 0.05 * std::sin(7 * a);
    points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  Subpath subpath = Subpath::fromPoints(points, true);
  for (auto& node : subpath.nodes) {
    node.inHandle = node.point + Point{0.001, 0};
    node.outHandle = node.point - Point{0.001, 0};
  }
  return CutPath{{subpath}};
}

void BM_CutPathEncode(benchmark::State& state) {
  const CutPath path = tracedOutline();
  // Building the JSON value is timed along with writing it.
  for (auto _ : state) benchmark::DoNotOptimize(json::writePretty(path.toJson()));
}
BENCHMARK(BM_CutPathEncode)->Unit(benchmark::kMillisecond);

void BM_CutPathDecode(benchmark::State& state) {
  const std::string text = json::writePretty(tracedOutline().toJson());
  for (auto _ : state) benchmark::DoNotOptimize(CutPath::fromJson(json::parse(text)));
}
BENCHMARK(BM_CutPathDecode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra

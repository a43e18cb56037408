#include <benchmark/benchmark.h>

#include <vector>

#include "model/sticker_cut_layer.h"

namespace glimra {
namespace {

// A drawing of `count` squares of a millimetre in rows of `perRow`, as an imported SVG layer
// at no margin with rounded corners, whose pieces' boxes are held against their neighbours' to
// find where an arc reaches another piece. Apart, the squares lie a millimetre from each
// other; as a checker, each touches the squares of the rows above and below at its corners,
// and every such pair is looked at closely.
void roundPiecesAtNoMargin(benchmark::State& state, int perRow, bool checker) {
  const int count = static_cast<int>(state.range(0));
  const int rows = (count + perRow - 1) / perRow;
  const double pitch = checker ? 1.0 : 2.0;
  const Size size{pitch * (2 * perRow + 1), pitch * rows + 1};
  StickerCutLayer layer;
  layer.kind = StickerCutLayer::Kind::svg;
  layer.cutMarginMM = 0;
  layer.cornerRadiusMM = 0.3;
  for (int k = 0; k < count; ++k) {
    const int row = k / perRow;
    const int column = checker ? 2 * (k % perRow) + row % 2 : k % perRow;
    const double x = pitch * column + 0.5;
    const double y = pitch * row + 0.5;
    const std::vector<Point> square{{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
    std::vector<Point> unit;
    for (const Point& p : square) unit.push_back({p.x / size.width, p.y / size.height});
    layer.path.subpaths.push_back(Subpath::fromPoints(unit, true));
  }
  for (auto _ : state) benchmark::DoNotOptimize(layer.resolvedPath(size));
  state.SetComplexityN(count);
}
BENCHMARK_CAPTURE(roundPiecesAtNoMargin, one_column_apart, 1, false)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(roundPiecesAtNoMargin, one_column_checker, 1, true)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(roundPiecesAtNoMargin, block_checker, 64, true)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "model/sticker_cut_layer.h"

namespace glimra {
namespace {

// A drawing of `count` squares of a millimetre, a millimetre apart, in `columns` columns, as
// an imported SVG layer at no margin with rounded corners: every piece's box is looked at
// against its neighbours' to find where an arc reaches another piece.
void roundPiecesAtNoMargin(benchmark::State& state, int columns) {
  const int count = static_cast<int>(state.range(0));
  const int rows = (count + columns - 1) / columns;
  const Size size{2.0 * columns, 2.0 * rows};
  StickerCutLayer layer;
  layer.kind = StickerCutLayer::Kind::svg;
  layer.cutMarginMM = 0;
  layer.cornerRadiusMM = 0.3;
  for (int k = 0; k < count; ++k) {
    const double x = 2.0 * (k % columns) + 0.5;
    const double y = 2.0 * (k / columns) + 0.5;
    const std::vector<Point> square{{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
    std::vector<Point> unit;
    for (const Point& p : square) unit.push_back({p.x / size.width, p.y / size.height});
    layer.path.subpaths.push_back(Subpath::fromPoints(unit, true));
  }
  for (auto _ : state) benchmark::DoNotOptimize(layer.resolvedPath(size));
  state.SetComplexityN(count);
}
BENCHMARK_CAPTURE(roundPiecesAtNoMargin, one_column, 1)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(roundPiecesAtNoMargin, block, 128)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra

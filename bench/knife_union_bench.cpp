// The knife of drawings whose shapes lie on top of one another: every shape grown by the
// margin and the grown outlines united into one cut, as the canvas asks for it whenever a
// placement's size or margin changes. A blend of copies of one ellipse, each moved a hair,
// makes the grown outlines cross one another at every step; the clip art is the most detailed
// of what Debian ships, among it a cake whose bottom tier is such a blend.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

#include "model/sticker_cut_layer.h"
#include "support/clip_art.h"

namespace glimra {
namespace {

void resolveLayerOf(benchmark::State& state, const QByteArray& svg, double margin,
                    double widening) {
  const std::optional<testing::ImportedDrawing> drawing =
      testing::importedDrawing(svg, 50, widening);
  if (!drawing) {
    state.SkipWithError("the drawing draws nothing");
    return;
  }
  StickerCutLayer layer;
  layer.kind = StickerCutLayer::Kind::svg;
  layer.path = drawing->shapes;
  layer.cutMarginMM = margin;
  std::size_t rings = 0;
  for (auto _ : state) {
    const CutPath cut = layer.resolvedPath(drawing->sizeMM);
    rings = cut.subpaths.size();
    benchmark::DoNotOptimize(cut);
  }
  state.counters["shapes"] = static_cast<double>(drawing->shapes.subpaths.size());
  state.counters["cutRings"] = static_cast<double>(rings);
}

// One resolution of the layer 50 mm wide at margins of 0.5 and 1.5 mm, in the drawing's
// proportion and on a box 1.4 times wider (knifeUnionOfBlend40At0.5mmWidened and so on), and
// shrunk by 1.5 mm, where every shape is cut inside itself and nothing is united
// (knifeUnionOfCakeAtMinus1.5mm). Each is meant to take well under 300 ms.
const bool registered = [] {
  struct Drawing {
    std::string name;
    std::optional<QByteArray> svg;
  };
  std::vector<Drawing> drawings;
  for (const int copies : {10, 20, 40, 80}) {
    drawings.push_back({"Blend" + std::to_string(copies), testing::ellipseBlendSVG(copies)});
  }
  drawings.push_back({"Cake", testing::stampSVG("food/dessert/cartoon/pink_cake")});
  drawings.push_back({"Cheetah", testing::stampSVG("animals/mammals/cats/cheetah")});
  drawings.push_back({"Forklift", testing::stampSVG("vehicles/construction/cartoon/forklift")});
  struct Margin {
    const char* name;
    double millimetres;
  };
  struct Box {
    const char* suffix;
    double widening;
  };
  for (const Drawing& drawing : drawings) {
    for (const Margin margin : {Margin{"0.5", 0.5}, Margin{"1.5", 1.5}, Margin{"Minus1.5", -1.5}}) {
      for (const Box box : {Box{"", 1}, Box{"Widened", 1.4}}) {
        const std::string name =
            "knifeUnionOf" + drawing.name + "At" + margin.name + "mm" + box.suffix;
        benchmark::RegisterBenchmark(name.c_str(), [svg = drawing.svg, margin,
                                                    box](benchmark::State& state) {
          if (!svg) {
            state.SkipWithError("tuxpaint-stamps-default is not installed");
            return;
          }
          resolveLayerOf(state, *svg, margin.millimetres, box.widening);
        })->Unit(benchmark::kMillisecond);
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace glimra

// Real drawings at no margin with rounded corners: every printed piece of the icons on the
// machine keeps a knife ring round it, whichever pieces touch, share a corner or an edge.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/sticker_cut_layer.h"
#include "model/svg_import.h"
#include "support/cut_clearance.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

constexpr Size kSticker{40, 40};

Ring inMillimetres(const Subpath& subpath) {
  Ring ring = subpath.flattened(1e-4);
  for (Point& p : ring) p = {p.x * kSticker.width, p.y * kSticker.height};
  return ring;
}

// How far `p` lies from the ring's outline, or at most `enough` when no farther than that.
double toOutline(Point p, const Ring& ring, double enough) {
  double nearest = HUGE_VAL;
  for (std::size_t k = 0; k < ring.size() && nearest > enough; ++k) {
    nearest =
        std::min(nearest, testing::detail::pointSegment(p, ring[k], ring[(k + 1) % ring.size()]));
  }
  return nearest;
}

// A point of the piece that its cut alone holds too, as far from both outlines as a grid of
// samples over the piece finds, and at least a fiftieth of a millimetre: nothing for a piece
// too thin to tell.
std::optional<Point> probeOf(const Ring& ink, const std::vector<Ring>& alone) {
  const Rect box = Rect::enclosing(ink);
  std::optional<Point> best;
  double farthest = 0.02;
  constexpr int kSteps = 12;
  for (int i = 0; i < kSteps; ++i) {
    for (int j = 0; j < kSteps; ++j) {
      const Point p{box.minX() + box.width * (i + 0.5) / kSteps,
                    box.minY() + box.height * (j + 0.5) / kSteps};
      if (!testing::detail::inside(p, ink)) continue;
      bool held = false;
      for (const Ring& ring : alone) held = held != testing::detail::inside(p, ring);
      if (!held) continue;
      double d = toOutline(p, ink, farthest);
      for (const Ring& ring : alone) d = std::min(d, toOutline(p, ring, farthest));
      if (d > farthest) {
        farthest = d;
        best = p;
      }
    }
  }
  return best;
}

// The pieces of the drawing (outlines that no other outline, or an even number of them,
// holds at a point well inside) that no ring of the layer's cut goes round.
std::vector<std::size_t> piecesLeftUncut(const StickerCutLayer& layer) {
  std::vector<Ring> cut;
  for (const Subpath& subpath : layer.resolvedPath(kSticker).subpaths) {
    if (subpath.nodes.size() >= 3) cut.push_back(inMillimetres(subpath));
  }
  std::vector<Ring> inks;
  for (const Subpath& subpath : layer.path.subpaths)
    inks.push_back(subpath.isClosed && subpath.nodes.size() >= 3 ? inMillimetres(subpath) : Ring{});
  std::vector<std::size_t> uncut;
  for (std::size_t i = 0; i < inks.size(); ++i) {
    if (inks[i].empty()) continue;
    std::vector<Ring> alone;
    for (const Subpath& subpath :
         layer.resolvedPath(CutPath{{layer.path.subpaths[i]}}, kSticker).subpaths) {
      alone.push_back(inMillimetres(subpath));
    }
    const std::optional<Point> probe = probeOf(inks[i], alone);
    if (!probe) continue;
    int holding = 0;
    for (std::size_t j = 0; j < inks.size(); ++j) {
      if (j != i && !inks[j].empty() && testing::detail::inside(*probe, inks[j])) ++holding;
    }
    if (holding % 2 == 1) continue;  // in a hole, or under another piece
    const bool goneRound = std::any_of(cut.begin(), cut.end(), [&](const Ring& ring) {
      return testing::detail::inside(*probe, ring);
    });
    if (!goneRound) uncut.push_back(i);
  }
  return uncut;
}

TEST(IconPieceCuts, EveryPrintedPieceOfRealIconsKeepsACutAtNoMargin) {
  std::vector<std::string> failures;
  int files = 0;
  for (const char* theme : {"/usr/share/icons/Tango", "/usr/share/icons/Adwaita"}) {
    QDirIterator it(theme, {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (!file.open(QIODevice::ReadOnly)) continue;
      const std::optional<std::vector<Subpath>> pieces = importSVGCutPath(file.readAll());
      if (!pieces || pieces->size() < 2) continue;
      ++files;
      StickerCutLayer layer;
      layer.kind = StickerCutLayer::Kind::svg;
      layer.path.subpaths = *pieces;
      layer.cutMarginMM = 0;
      for (const double radius : {1.0, 3.0}) {
        layer.cornerRadiusMM = radius;
        for (const std::size_t piece : piecesLeftUncut(layer)) {
          failures.push_back(file.fileName().toStdString() + " piece " + std::to_string(piece) +
                             " at radius " + std::to_string(radius));
        }
      }
    }
  }
  if (files == 0) GTEST_SKIP() << "no SVG icons on this machine";
  std::string listed;
  for (std::size_t k = 0; k < failures.size() && k < 12; ++k) listed += failures[k] + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " pieces without a cut in " << files
                                << " drawings, among them:\n"
                                << listed;
}

}  // namespace
}  // namespace glimra

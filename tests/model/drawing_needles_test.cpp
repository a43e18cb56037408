// A drawing's needles come out at no margin, and nothing else does: over every drawing the
// machine's clip art and icon themes install, what the clean-up takes out of a shape never
// held ink of its own, unless it was thinner than a micrometre on a sticker of a metre.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/cut_path.h"
#include "model/svg_import.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

// How often the ring winds round `p`, counted on a horizontal ray to the right.
int winding(const Ring& ring, Point p) {
  int wound = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Point a = ring[i];
    const Point b = ring[(i + 1) % ring.size()];
    if ((a.y <= p.y) == (b.y <= p.y)) continue;
    if (a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y) > p.x) wound += a.y <= p.y ? 1 : -1;
  }
  return wound;
}

double toOutline(const Ring& ring, Point p) {
  double nearest = HUGE_VAL;
  for (std::size_t i = 0; i < ring.size(); ++i)
    nearest = std::min(nearest, pointSegmentDistance(p, ring[i], ring[(i + 1) % ring.size()]));
  return nearest;
}

// Far finer than any sliver the clean-up weighs, so a curve never passes for one.
constexpr double kFollowed = 1e-8;
// The width below which a retrace fills nothing a knife could follow, ink or not.
constexpr double kRetrace = 1e-6;

// Where the clean-up took ink out of the closed shape: the nodes it took out whose corner
// (the middle of the node and its two neighbours) was ink before and is not now, with ink
// wider than a retrace there.
std::vector<std::size_t> inkTakenOut(const Subpath& shape) {
  const CutPath cleaned = CutPath{{shape}}.withoutNeedles();
  if (cleaned == CutPath{{shape}}) return {};
  const Ring before = shape.flattened(kFollowed);
  const Ring after = cleaned.subpaths.empty() ? Ring{} : cleaned.subpaths[0].flattened(kFollowed);
  std::vector<Point> kept;
  for (const Subpath& subpath : cleaned.subpaths) {
    for (const CutNode& node : subpath.nodes) kept.push_back(node.point);
  }
  std::vector<std::size_t> taken;
  const std::vector<CutNode>& nodes = shape.nodes;
  const std::size_t n = nodes.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (std::find(kept.begin(), kept.end(), nodes[k].point) != kept.end()) continue;
    const Point corner =
        (nodes[(k + n - 1) % n].point + nodes[k].point + nodes[(k + 1) % n].point) / 3;
    const bool inkBefore = winding(before, corner) != 0;
    const bool inkAfter = !after.empty() && winding(after, corner) != 0;
    if (inkBefore && !inkAfter && toOutline(before, corner) > kRetrace) taken.push_back(k);
  }
  return taken;
}

TEST(DrawingNeedles, NoInstalledDrawingLosesInkToTheCleanUp) {
  std::vector<std::string> failures;
  int drawings = 0;
  for (const char* folder :
       {"/usr/share/tuxpaint/stamps", "/usr/share/icons/Tango", "/usr/share/icons/Adwaita"}) {
    QDirIterator found(QString::fromLatin1(folder), {QStringLiteral("*.svg")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
      QFile file(found.next());
      if (!file.open(QIODevice::ReadOnly)) continue;
      const std::optional<std::vector<Subpath>> shapes = importSVGCutPath(file.readAll());
      if (!shapes) continue;
      ++drawings;
      for (std::size_t s = 0; s < shapes->size(); ++s) {
        const Subpath& shape = (*shapes)[s];
        if (!shape.isClosed || shape.nodes.size() < 3) continue;
        for (const std::size_t node : inkTakenOut(shape)) {
          failures.push_back(file.fileName().toStdString() + " shape " + std::to_string(s) +
                             " node " + std::to_string(node));
        }
      }
    }
  }
  if (drawings == 0) GTEST_SKIP() << "no clip art or icons on this machine";
  std::string listed;
  for (std::size_t k = 0; k < failures.size() && k < 12; ++k) listed += failures[k] + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " corners of ink taken out in " << drawings
                                << " drawings, among them:\n"
                                << listed;
}

}  // namespace
}  // namespace glimra

#include <gtest/gtest.h>

#include <QScreen>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <numbers>

#include "canvas_widget_fixture.h"
#include "geometry/placement_cut_resolver.h"
#include "support/event_wait.h"
#include "ui/kit/appearance.h"

namespace glimra {
namespace {

// A wobbly round outline of smooth nodes, with a few corner nodes.
CutPath wobblyOutline(int count) {
  std::vector<Point> points;
  for (int n = 0; n < count; ++n) {
    const double a = 2 * std::numbers::pi * n / count;
    const double r = 0.42 + 0.05 * std::sin(5 * a);
    points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  CutPath path{Subpath::smoothBezier(points)};
  for (int n = 0; n < count; n += 7) {
    path.subpaths[0].nodes[n].inHandle.reset();
    path.subpaths[0].nodes[n].outHandle.reset();
  }
  return path;
}

// A sticker with a cut margin and a second layer placed three times beside another sticker,
// the first placement with a peel tab along the outline, the outline edited on the middle
// placement. What the window shows after each change, painted piece by piece as the canvas
// asks, must be what a whole repaint draws.
struct CanvasRepaint : CanvasFixture {
  Uuid edited;
  Uuid first;
  Uuid middle;
  QPointF node;  // the node dragged, on the canvas

  void SetUp() override {
    CanvasFixture::SetUp();
    StickerCutLayer outline = testing::cutLayer(wobblyOutline(40), true);
    outline.cutMarginMM = 1.5;
    StickerCutLayer inner = testing::cutLayer(testing::SheetFixture::square(0.3, 0.7));
    edited = addSticker(std::nullopt, {outline, inner});
    first = place(edited, {110, 150}, {120, 120});
    editPlacement(first, [](Placement& p) { p.peelTab = PeelTab{}; });
    middle = place(edited, {260, 150}, {120, 120});
    place(edited, {410, 150}, {120, 120});
    place(sticker, {200, 400}, {150, 150});
    state.beginPathEditing(edited, middle);
    state.editSession().setSelectedCutPathNodeIndices({NodeID{0, 3}});
    const Point at = placement(middle).sheetPoint(outline.path.subpaths[0].nodes[10].point);
    node = onCanvas(at);
    // The grid behind the sheet stands still from here on, so that two pictures compare.
    clock.advance(std::chrono::seconds(31));
    settle();
    QCoreApplication::processEvents();
  }

  std::optional<ResolvedPeelTab> firstTab() const {
    return PlacementCutResolver::resolvedPeelTab(placement(first), *state.sticker(edited));
  }

  // Blending inside a clip may round a channel differently: only a plain difference counts.
  static bool differ(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3 ||
           std::abs(qBlue(a) - qBlue(b)) > 3;
  }

  void expectShownIsWhole(const char* when) {
    const QImage screen = shown();
    const QImage whole = repainted();
    ASSERT_EQ(screen.size(), whole.size()) << when;
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y) {
      for (int x = 0; x < whole.width(); ++x) {
        if (differ(screen.pixel(x, y), whole.pixel(x, y))) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << when;
  }
};

// The look mid-drag is saved under GLIMRA_CANVAS_SCREENSHOT.
TEST_F(CanvasRepaint, ANodeDragItsUndoAZoomAndALookChangeShowWhatAWholeRepaintDraws) {
  expectShownIsWhole("editing");

  // Out past the placement and back: the chrome grows, then shrinks away from where it was,
  // and the peel tab on another placement moves along the outline.
  const auto tabBefore = firstTab();
  ASSERT_TRUE(tabBefore);
  mouse(QEvent::MouseButtonPress, node, Qt::LeftButton);
  for (int step = 1; step <= 6; ++step) {
    mouse(QEvent::MouseMove, node + QPointF(9 * step, 6 * step), Qt::LeftButton);
    if (step % 3 == 0) expectShownIsWhole("dragging out");
  }
  EXPECT_NE(firstTab(), tabBefore);
  if (const QByteArray path = qgetenv("GLIMRA_CANVAS_SCREENSHOT"); !path.isEmpty()) {
    repainted().save(QString::fromLocal8Bit(path));
  }
  mouse(QEvent::MouseMove, node + QPointF(9, 6), Qt::LeftButton);
  expectShownIsWhole("dragging back");
  mouse(QEvent::MouseButtonRelease, node + QPointF(9, 6), Qt::NoButton);
  expectShownIsWhole("released");

  undo.undo();
  expectShownIsWhole("undone");

  mouse(QEvent::MouseMove, node, Qt::NoButton);  // hovering enlarges the node
  expectShownIsWhole("hovering");

  state.canvasView().setZoom(state.canvasView().zoom() * 1.5);
  settle();
  clock.advance(std::chrono::milliseconds(200));
  canvas->grab();  // the pictures are drawn again once the zoom rests
  QTRY_VERIFY_WITH_TIMEOUT(canvas->areImagesSettled(), testing::kEventWaitCapMs);
  expectShownIsWhole("zoomed");

  window.setPalette(paletteFor(Appearance::dark));
  expectShownIsWhole("dark");
}

// A node marquee drawn over the artwork and the nodes tints what it covers and hides none of
// it, in the window as in a whole repaint.
TEST_F(CanvasRepaint, ANodeMarqueeLeavesWhatItCoversInSight) {
  const QPointF centre = onCanvas(placement(middle).position);
  const QImage before = repainted();
  const QPointF start = centre + QPointF(-90, -90);
  mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step) {
    mouse(QEvent::MouseMove, start + QPointF(30 * step, 30 * step), Qt::LeftButton);
    expectShownIsWhole("drawing the marquee");
  }
  const QImage during = shown();
  int hidden = 0;
  for (int dy = -20; dy <= 20; dy += 4) {
    for (int dx = -20; dx <= 20; dx += 4) {
      const QPoint at = (centre + QPointF(dx, dy)).toPoint();
      const QColor was = before.pixelColor(at);
      const QColor is = during.pixelColor(at);
      if (std::abs(was.lightness() - is.lightness()) > 24) ++hidden;
    }
  }
  EXPECT_EQ(hidden, 0) << "the marquee covers what lies under it";
  mouse(QEvent::MouseButtonRelease, start + QPointF(120, 120), Qt::NoButton);
  expectShownIsWhole("released");
}

}  // namespace
}  // namespace glimra

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "canvas_state_fixture.h"
#include "canvas_widget_fixture.h"
#include "geometry/deferred_cut_resolver.h"
#include "support/event_wait.h"
#include "support/virtual_clock.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/kit/appearance.h"

namespace glimra {
namespace {

using testing::cutLayer;

double luminance(QRgb pixel) {
  return 0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel);
}

// How far a pixel leans to magenta: red and blue over green.
int magentaLean(QRgb pixel) {
  return (qRed(pixel) + qBlue(pixel)) / 2 - qGreen(pixel);
}

// The canvas of a 4 x 7 in sheet with three stickers, the middle one selected, in a
// light window.
struct CanvasRenderFixture : testing::CanvasStateFixture {
  testing::VirtualClock clock;
  LibraryManager library;
  UndoManager undo;
  // The canvas's cuts, answered at once.
  DeferredCutResolver cuts{nullptr};
  QWidget window;
  CanvasWidget* canvas = nullptr;
  Uuid red, blue, green;

  void SetUp() override {
    window.setPalette(paletteFor(Appearance::light));
    window.resize(800, 700);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    canvas = new CanvasWidget({state, library, undo, cuts}, &window, clock);
    layout->addWidget(canvas);

    const Uuid square = addSticker(writeImage("red.png", QColor(220, 40, 40)),
                                   {cutLayer(CutPath::unitRectangle())});
    const Uuid round = addSticker(writeImage("blue.png", QColor(40, 60, 220)),
                                  {cutLayer(testing::circlePath(), true)}, true);
    const Uuid inset = addSticker(writeImage("green.png", QColor(40, 180, 60)),
                                  {cutLayer(testing::SheetFixture::square(0.1, 0.9))});
    red = place(square, {100, 120}, {120, 120});
    blue = place(round, {260, 300}, {140, 140});
    editPlacement(blue, [](Placement& p) { p.peelTab = PeelTab{}; });
    green = place(inset, {150, 520}, {150, 100});
    editPlacement(green, [](Placement& p) { p.rotation = 0.3; });
    state.setSelection({blue});

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    dismissDevicePicker(*canvas);
    QTRY_VERIFY_WITH_TIMEOUT(!canvas->isViewMoving(), testing::kEventWaitCapMs);
    canvas->grab();  // asks for the images
    QTRY_VERIFY_WITH_TIMEOUT(canvas->areImagesSettled(), testing::kEventWaitCapMs);
  }

  // What the canvas shows once the pictures it asks for have been drawn, some of them (the
  // artwork cropped to its cut) on the pool.
  QImage render() {
    canvas->grab();
    if (!QTest::qWaitFor([&] { return !canvas->isDrawingPicturesElsewhere(); },
                         testing::kEventWaitCapMs)) {
      ADD_FAILURE() << "the canvas's pictures were not drawn";
    }
    QImage image = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray path = qgetenv("GLIMRA_CANVAS_SCREENSHOT"); !path.isEmpty()) {
      image.save(QString::fromLocal8Bit(path));
    }
    return image;
  }

  QPoint at(Point sheet) const {
    const Point p = canvas->displayedView().canvasPoint(sheet);
    return {int(std::lround(p.x)), int(std::lround(p.y))};
  }
};

TEST_F(CanvasRenderFixture, PaperShadowRulersGridAndPlacements) {
  const QImage image = render();
  const CanvasViewGeometry view = canvas->displayedView();
  const Point origin = view.sheetOrigin();

  // Paper: white where no sticker lies.
  EXPECT_EQ(image.pixel(at({350, 640})), qRgb(255, 255, 255));
  // Artwork: each sticker's colour at its centre.
  EXPECT_EQ(image.pixel(at({100, 120})), qRgb(220, 40, 40));
  EXPECT_EQ(image.pixel(at({260, 300})), qRgb(40, 60, 220));
  EXPECT_EQ(image.pixel(at({150, 520})), qRgb(40, 180, 60));

  // Shadow: below the paper's bottom edge it is darker than the same spot's row far off.
  const int below = int(std::lround(origin.y + 672 * view.zoom)) + 8;
  const int middle = int(std::lround(origin.x + 192 * view.zoom));
  EXPECT_LT(luminance(image.pixel(middle, below)) + 40, luminance(image.pixel(26, below)));

  // Rulers: the 1-inch tick of the top ruler is magenta just above the paper; between
  // ticks the ruler is its grey face.
  const int tickX = int(std::lround(origin.x + 96 * view.zoom));
  const int rulerY = int(std::floor(origin.y)) - 3;
  int lean = 0;
  for (int x = tickX - 1; x <= tickX + 1; ++x)
    lean = std::max(lean, magentaLean(image.pixel(x, rulerY)));
  EXPECT_GT(lean, 60);
  const int between = int(std::lround(origin.x + 84 * view.zoom));
  EXPECT_LT(std::abs(magentaLean(image.pixel(between, rulerY))), 10);
  EXPECT_GT(luminance(image.pixel(between, rulerY)), 200);

  // Grid: a dot centre away from the sheet takes a colour of the ramp; between dots the
  // glass is an even grey.
  const QRgb dot = image.pixel(56, 56);
  const QRgb gap = image.pixel(46, 46);
  EXPECT_GT(std::abs(qRed(dot) - qRed(gap)) + std::abs(qGreen(dot) - qGreen(gap)) +
                std::abs(qBlue(dot) - qBlue(gap)),
            60);
  EXPECT_LT(std::max({qRed(gap), qGreen(gap), qBlue(gap)}) -
                std::min({qRed(gap), qGreen(gap), qBlue(gap)}),
            12);

  // Cut lines: magenta kiss cut along the red square's top edge; green perforation dashes
  // round the blue circle, where the paper shows outside its cropped artwork.
  const auto anyPixel = [&](Point from, Point to, const auto& test) {
    for (int i = 0; i <= 40; ++i) {
      const Point p = from + (to - from) * (i / 40.0);
      if (test(image.pixel(at(p)))) return true;
    }
    return false;
  };
  EXPECT_TRUE(anyPixel({100, 55}, {100, 65},
                       [](QRgb p) { return qRed(p) > 150 && qBlue(p) > qGreen(p) + 30; }));
  int dashesFound = 0;
  for (int k = 0; k < 12; ++k) {
    const double a = k * std::numbers::pi / 6;
    const Point direction{std::cos(a), std::sin(a)};
    dashesFound +=
        anyPixel(Point{260, 300} + direction * 62, Point{260, 300} + direction * 78,
                 [](QRgb p) { return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p); });
  }
  EXPECT_GE(dashesFound, 6);
}

TEST_F(CanvasRenderFixture, HiddenPlacementsAndSwitchesLeaveThePaper) {
  editPlacement(red, [](Placement& p) { p.visible = false; });
  state.setShowCutPreview(false);
  QCoreApplication::processEvents();
  const QImage image = render();
  EXPECT_EQ(image.pixel(at({100, 120})), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(at({100, 60})), qRgb(255, 255, 255));

  state.defaults().setBool("showRulers", false);
  QCoreApplication::processEvents();
  const QImage bare = render();
  const Point origin = canvas->displayedView().sheetOrigin();
  const int tickX = int(std::lround(origin.x + 96 * canvas->displayedView().zoom));
  for (int x = tickX - 1; x <= tickX + 1; ++x) {
    EXPECT_LT(magentaLean(bare.pixel(x, int(origin.y) - 3)), 30);
  }
}

TEST_F(CanvasRenderFixture, AnEmptySheetInvitesADropInItsMiddle) {
  // Faint grey ink on the paper around the sheet's middle: nothing else draws grey there.
  const auto inkInMiddle = [&](const QImage& image) {
    int ink = 0;
    for (double y = 336 - 60; y <= 336 + 60; y += 0.5) {
      for (double x = 30; x <= 354; x += 0.5) {
        const QRgb pixel = image.pixel(at({x, y}));
        const int spread = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) -
                           std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
        if (luminance(pixel) < 235 && spread < 12) ++ink;
      }
    }
    return ink;
  };
  state.setPlacements({});
  QCoreApplication::processEvents();
  const QImage cut = render();
  EXPECT_GT(inkInMiddle(cut), 100);

  setMedia(MediaType::printOnly);
  QCoreApplication::processEvents();
  const QImage printed = render();
  EXPECT_GT(inkInMiddle(printed), 100);
  EXPECT_NE(cut, printed) << "a sheet that is only printed asks for images";

  place(state.library().stickerAt({0, 0}).id, {40, 40}, {30, 30});
  QCoreApplication::processEvents();
  EXPECT_EQ(inkInMiddle(render()), 0) << "one placement anywhere ends the invitation";
}

TEST_F(CanvasRenderFixture, GuidesMarqueeAndDragOverAreDrawnOverTheSheet) {
  canvas->interaction().update([](CanvasInteraction::Fields& f) {
    f.snapGuides = {SnapGuide{Uuid::random(), SnapGuide::Axis::vertical, 330}};
    f.marqueeStart = Point{20, 240};
    f.marqueeEnd = Point{120, 420};
  });
  QCoreApplication::processEvents();
  const QImage image = render();
  // The guide: a magenta line down the paper, at screen size.
  EXPECT_GT(magentaLean(image.pixel(at({330, 450}))), 40);
  EXPECT_EQ(image.pixel(at({320, 450})), qRgb(255, 255, 255));
  // The marquee: a cyan dashed border round a faintly tinted inside.
  const QRgb inside = image.pixel(at({70, 330}));
  EXPECT_LT(qRed(inside), 255);
  EXPECT_GT(qBlue(inside), qRed(inside));
  int cyan = 0;
  for (double y = 250; y < 410; y += 2) {
    const QRgb edge = image.pixel(at({20.5, y}));
    if (qRed(edge) < 200 && qGreen(edge) < 230 && qBlue(edge) > 230) ++cyan;
  }
  // Dashes and gaps: some of the edge, not all of it.
  EXPECT_GT(cyan, 20);
  EXPECT_LT(cyan, 70);

  canvas->interaction().update([](CanvasInteraction::Fields& f) {
    f.snapGuides.clear();
    f.marqueeStart.reset();
  });
  canvas->setDragOver(true, false);
  QTRY_VERIFY_WITH_TIMEOUT(
      qBlue(render().pixel(at({330, 450}))) > qRed(render().pixel(at({330, 450}))),
      testing::kEventWaitCapMs);
}

TEST_F(CanvasRenderFixture, KeptPicturesFollowEditsOfPlacementsAndStickers) {
  const auto kissAt = [&](const QImage& image, Point from, Point to) {
    for (int i = 0; i <= 20; ++i) {
      const QRgb p = image.pixel(at(from + (to - from) * (i / 20.0)));
      if (qRed(p) > 150 && qBlue(p) > qGreen(p) + 30) return true;
    }
    return false;
  };
  ASSERT_TRUE(kissAt(render(), {100, 55}, {100, 65}));

  // Moved: the artwork and its cut go with it.
  editPlacement(red, [](Placement& p) { p.position = {100, 320}; });
  QCoreApplication::processEvents();
  QImage image = render();
  EXPECT_EQ(image.pixel(at({100, 120})), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(at({100, 320})), qRgb(220, 40, 40));
  EXPECT_TRUE(kissAt(image, {100, 255}, {100, 265}));

  // The sticker's outline drawn in: the cut follows the library.
  const Uuid sticker = placement(red).stickerID;
  state.updateLibrary([&](std::vector<StickerGroup>& library) {
    for (Sticker& s : library.front().stickers) {
      if (s.id == sticker) s.cutLayers.front().path = testing::SheetFixture::square(0.25, 0.75);
    }
  });
  QCoreApplication::processEvents();
  image = render();
  EXPECT_FALSE(kissAt(image, {100, 255}, {100, 265}));
  EXPECT_TRUE(kissAt(image, {100, 285}, {100, 295}));
  EXPECT_EQ(image.pixel(at({260, 300})), qRgb(40, 60, 220));

  // The artwork cropped to its cut line follows the line; the others keep their pictures.
  const Uuid cropped = placement(blue).stickerID;
  EXPECT_EQ(image.pixel(at({222, 300})), qRgb(40, 60, 220));
  state.updateLibrary([&](std::vector<StickerGroup>& library) {
    for (Sticker& s : library.front().stickers) {
      if (s.id == cropped) s.cutLayers.front().path = testing::SheetFixture::square(0.4, 0.6);
    }
  });
  QCoreApplication::processEvents();
  image = render();
  EXPECT_EQ(image.pixel(at({260, 300})), qRgb(40, 60, 220));
  EXPECT_EQ(image.pixel(at({222, 300})), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(at({100, 320})), qRgb(220, 40, 40));
}

// Placements of one sticker share the work of finding a tab: one with another size or other
// tab settings must still show its own.
TEST_F(CanvasRenderFixture, PlacementsShareATabOnlyWhereTheirsIsTheSame) {
  const Uuid round = placement(blue).stickerID;
  const Uuid smaller = place(round, {310, 110}, {90, 90});
  const Uuid wider = place(round, {320, 530}, {90, 90});
  editPlacement(smaller, [](Placement& p) { p.peelTab = PeelTab{}; });
  editPlacement(wider, [](Placement& p) { p.peelTab = PeelTab{true, 9, 0}; });
  state.setSelection({});
  clock.advance(std::chrono::seconds(31));  // the grid around the paper stands still
  QCoreApplication::processEvents();
  const QImage together = render();

  const auto around = [&](const Uuid& id) {
    const Placement& p = placement(id);
    const double half = (p.size.width / 2 + 35) * canvas->displayedView().zoom;
    const QPoint centre = at(p.position);
    return QRect(centre - QPoint(int(half), int(half)), centre + QPoint(int(half), int(half)));
  };
  for (const Uuid& shown : {smaller, wider}) {
    const std::optional<PeelTab> tab = placement(shown).peelTab;
    for (const Uuid& other : {blue, smaller, wider}) {
      editPlacement(other, [&](Placement& p) { p.peelTab = other == shown ? tab : std::nullopt; });
    }
    // A new version of the sticker: every placement's tab is found again.
    state.updateLibrary([&](std::vector<StickerGroup>& library) {
      for (Sticker& s : library.front().stickers) {
        if (s.id == round) s.name += " ";
      }
    });
    QCoreApplication::processEvents();
    const QRect box = around(shown);
    EXPECT_EQ(render().copy(box), together.copy(box));
    editPlacement(blue, [](Placement& p) { p.peelTab = PeelTab{}; });
    editPlacement(smaller, [](Placement& p) { p.peelTab = PeelTab{}; });
    editPlacement(wider, [](Placement& p) { p.peelTab = PeelTab{true, 9, 0}; });
  }
}

}  // namespace
}  // namespace glimra

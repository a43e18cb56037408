#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>

#include "gallery/kit_gallery.h"
#include "support/focus_ring_probe.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/symbol_image.h"

namespace glimra {
namespace {

// The colour a widget shows at `point` (its own coordinates) in a picture of `pane`.
QColor probe(QWidget& pane, const QImage& picture, const char* name, QPoint point) {
  auto* widget = pane.findChild<QWidget*>(name);
  EXPECT_NE(widget, nullptr) << name;
  if (!widget) return {};
  const QPoint at = widget->mapTo(&pane, point) * picture.devicePixelRatio();
  return picture.pixelColor(at);
}

class GalleryProbe : public ::testing::TestWithParam<Appearance> {};

TEST_P(GalleryProbe, ToggleShowsItsOnColourAndDisabledButtonsFade) {
  KitGallery gallery;
  gallery.show();
  KitGalleryPane& pane = *gallery.pane(GetParam());
  const QImage picture = pane.grab().toImage();

  // The magenta toggle is on: its track left of the knob is the brand magenta, mostly.
  const QColor track = probe(pane, picture, "toggle-on", QPoint(7, 12));
  EXPECT_GT(track.red(), 180);
  EXPECT_LT(track.green(), 90);
  EXPECT_GT(track.blue(), 130);

  // The disabled button is the enabled one at 55 % over the same background.
  const QPoint fill(5, 14);
  const QColor enabled = probe(pane, picture, "button-enabled", fill);
  const QColor disabled = probe(pane, picture, "button-disabled", fill);
  const QColor background = probe(pane, picture, "button-disabled", QPoint(-3, 14));
  const auto expected = [](int front, int back) { return back + 0.55 * (front - back); };
  EXPECT_NEAR(disabled.red(), expected(enabled.red(), background.red()), 8);
  EXPECT_NEAR(disabled.green(), expected(enabled.green(), background.green()), 8);
  EXPECT_NEAR(disabled.blue(), expected(enabled.blue(), background.blue()), 8);
  EXPECT_NE(enabled, disabled);
}

TEST_P(GalleryProbe, EveryControlThatTakesTheFocusShowsIt) {
  KitGallery gallery;
  gallery.show();
  const QStringList unseen = testing::widgetsWithoutFocusRing(*gallery.pane(GetParam()));
  EXPECT_TRUE(unseen.isEmpty()) << unseen.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothLooks, GalleryProbe,
                         ::testing::Values(Appearance::light, Appearance::dark));

TEST(Symbols, LooksUpTheSetByName) {
  EXPECT_TRUE(hasSymbol("trash"));
  EXPECT_TRUE(hasSymbol("plus.magnifyingglass"));
  EXPECT_FALSE(hasSymbol("no.such.symbol"));
  EXPECT_FALSE(hasSymbol("../symbols/trash"));
  EXPECT_TRUE(symbolImage("nothing", 16, Qt::red).isNull());
  EXPECT_TRUE(symbolImage("trash", 0, Qt::red).isNull());

  // Filled symbols are one colour with see-through details.
  const QImage info = symbolImage("info.circle.fill", 48, QColor(0, 128, 255));
  ASSERT_FALSE(info.isNull());
  const QColor ring = info.pixelColor(6, 24);
  EXPECT_EQ(ring.rgb(), QColor(0, 128, 255).rgb());
  EXPECT_GT(ring.alpha(), 200);
  EXPECT_LT(info.pixelColor(24, 28).alpha(), 60);  // the "i" stem is a hole
}

// Icons of Qt's own tabs, buttons and menus take the text colour of the look, and fade when
// disabled: black symbols on a dark tab bar could not be seen.
TEST(Symbols, IconsTakeTheTextColourOfTheLook) {
  const QPalette kept = QApplication::palette();
  const QIcon icon = symbolIcon("gearshape");
  ASSERT_FALSE(icon.isNull());
  // The colour of the most opaque pixel of the icon drawn in `mode`.
  const auto ink = [&icon](QIcon::Mode mode) {
    const QImage image = icon.pixmap(QSize(32, 32), 1.0, mode).toImage();
    QColor strongest(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel.alpha() > strongest.alpha()) strongest = pixel;
      }
    }
    return strongest;
  };
  for (const Appearance look : {Appearance::light, Appearance::dark}) {
    SCOPED_TRACE(look == Appearance::light ? "light" : "dark");
    QApplication::setPalette(paletteFor(look));
    const QPalette palette = QApplication::palette();
    struct Case {
      QIcon::Mode mode;
      QPalette::ColorGroup group;
    };
    for (const Case c :
         {Case{QIcon::Normal, QPalette::Active}, Case{QIcon::Disabled, QPalette::Disabled}}) {
      const QColor drawn = ink(c.mode);
      ASSERT_EQ(drawn.alpha(), 255);
      EXPECT_EQ(drawn.rgb(), palette.color(c.group, QPalette::WindowText).rgb()) << c.mode;
    }
  }
  QApplication::setPalette(kept);
}

}  // namespace
}  // namespace glimra

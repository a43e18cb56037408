/*
 * Shows the kit's controls and effects in two panes side by side, one light and one dark. Each
 * pane sets the palette of its look on itself and builds the same column of samples, which inherit
 * that palette, so both looks can be compared within one application. The samples hold fixed
 * values and are connected to nothing. Some carry an object name, by which other code can find
 * them.
 */
#include "gallery/kit_gallery.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/kit/brand_rule_view.h"
#include "ui/kit/cmy_dot_grid_background.h"
#include "ui/kit/cmy_hero_shadow_modifier.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_menu_button.h"
#include "ui/kit/glim_picker.h"
#include "ui/kit/glim_slider.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/inspector_slider.h"
#include "ui/kit/symbol_image.h"
#include "ui/kit/themed_label.h"

namespace glimra {
namespace {

// The order here is the order in the grid. At ten to a row, these 29 names fill two rows and nine
// places of a third.
const char* const gallerySymbols[] = {
    "plus",
    "minus",
    "xmark",
    "checkmark",
    "trash",
    "photo",
    "crop",
    "scissors",
    "viewfinder",
    "lock.fill",
    "lock.open",
    "square.dashed",
    "1.square",
    "minus.circle",
    "arrow.right",
    "plus.magnifyingglass",
    "minus.magnifyingglass",
    "square.and.arrow.up",
    "document.on.document",
    "plus.square.on.square",
    "paintpalette.fill",
    "pencil.and.outline",
    "person.and.background.dotted",
    "cable.connector",
    "dot.radiowaves.left.and.right",
    "wave.3.right",
    "info.circle.fill",
    "exclamationmark.triangle.fill",
    "exclamationmark.octagon.fill",
};

// The hero shadow on a word, and a glass chrome panel, side by side.
class EffectsSample : public QWidget {
 public:
  // The lowest shape painted below ends at y = 48, so it fits this height; move the shapes and the
  // height has to follow.
  explicit EffectsSample(QWidget* parent) : QWidget(parent) { setFixedHeight(56); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The look is read from the widget at each paint rather than stored, so the sample follows the
    // pane it sits in.
    const Appearance appearance = appearanceOf(*this);
    QPainterPath word;
    // The point is the left end of the text's baseline, not its top corner. The word is needed as
    // a path because the shadow is painted from a shape.
    word.addText(QPointF(16, 38), systemFont(28, QFont::Black), QStringLiteral("Glimra"));
    CMYHeroShadowModifier{Color::cmyMagenta()}.paint(painter, word, appearance);
    paintGlass(painter, GlassShape::chrome(QRectF(170, 8, 120, 40), 12), appearance);
    paintGlass(painter, GlassShape::capsule(QRectF(300, 14, 60, 28)), appearance);
    paintGlass(painter, GlassShape::circle(QRectF(370, 12, 32, 32)), appearance);
  }
};

// Lays the widgets out in a line inside a new container. Adding them to the layout makes them
// children of the container, so callers can create them without a parent. The container itself is
// not yet in any layout; the caller has to add it.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets) {
  auto* container = new QWidget(parent);
  auto* layout = new QHBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (QWidget* widget : widgets) layout->addWidget(widget);
  return container;
}

}  // namespace

KitGalleryPane::KitGalleryPane(Appearance appearance, QWidget* parent)
    : QWidget(parent), appearance_(appearance) {
  // Set on the pane, the palette passes down to its children, which is how one pane can be dark
  // while its neighbour is light.
  setPalette(paletteFor(appearance));
  // With margins of 16 on both sides, 428 is left for the samples.
  setFixedWidth(460);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(10);

  layout->addWidget(new EyebrowLabel(appearance == Appearance::dark ? "Dark" : "Light", this));
  layout->addWidget(new BrandRuleView(false, this));

  layout->addWidget(new InspectorSubheader("Buttons", this));
  const GlimControlStyle* styles[] = {&GlimControlStyle::magenta(), &GlimControlStyle::green(),
                                      &GlimControlStyle::red(), &GlimControlStyle::orange()};
  auto* plain = new QWidget(this);
  auto* prominent = new QWidget(this);
  auto* plainLayout = new QHBoxLayout(plain);
  auto* prominentLayout = new QHBoxLayout(prominent);
  plainLayout->setContentsMargins(0, 0, 0, 0);
  prominentLayout->setContentsMargins(0, 0, 0, 0);
  // Both rows are filled in one loop, so each style's prominent button stands below its plain one.
  for (const GlimControlStyle* style : styles) {
    plainLayout->addWidget(new GlimButton("Plain", GlimControlWidth::flexible(), *style, false));
    prominentLayout->addWidget(new GlimButton("Print", GlimControlWidth::flexible(), *style, true));
  }
  layout->addWidget(plain);
  layout->addWidget(prominent);

  auto* enabled =
      new GlimButton("Enabled", GlimControlWidth::fixed(100), GlimControlStyle::magenta(), true);
  enabled->setObjectName("button-enabled");
  auto* disabled =
      new GlimButton("Disabled", GlimControlWidth::fixed(100), GlimControlStyle::magenta(), true);
  disabled->setObjectName("button-disabled");
  disabled->setEnabled(false);
  auto* menu =
      new GlimMenuButton("Add cut", GlimControlWidth::fixed(110), GlimControlStyle::green(), false);
  // The entries have nothing connected to them; choosing one just closes the menu.
  for (const char* item : {"Trace", "SVG", "Rectangle", "Ellipse"}) menu->menu()->addAction(item);
  layout->addWidget(row(this, {enabled, disabled, menu}));

  layout->addWidget(new InspectorSubheader("Toggles", this));
  auto* on = new GlimToggle(true, QString("Snap"), std::nullopt, GlimControlWidth::fixed(44),
                            GlimControlStyle::magenta(), true);
  // The name goes on the inner switch, so a search for it yields the GlimSwitch and not the whole
  // toggle with its label.
  on->switchButton()->setObjectName("toggle-on");
  layout->addWidget(row(
      this, {on, new GlimToggle(false, QString("Rulers"), QString("off"),
                                GlimControlWidth::fixed(44), GlimControlStyle::green(), true)}));

  layout->addWidget(new InspectorSubheader("Picker", this));
  // The selection is matched with the options by value, so it has to equal one of them to show as
  // selected. The empty tint leaves the accent to the orange style.
  layout->addWidget(new GlimPicker(
      QVariant("Kiss"), {QVariant("Kiss"), QVariant("Perf"), QVariant("None")}, QString("Cut"),
      std::nullopt, GlimControlWidth::flexible(), GlimControlStyle::orange(), {},
      [](const QVariant& option, bool) { return option.toString(); }, this));

  layout->addWidget(new InspectorSubheader("Sliders", this));
  // "60%" is fixed text: nothing here updates it when the slider is moved.
  layout->addWidget(new GlimSlider(0.6, ValueRange{0, 1}, QString("Zoom"), QString("60%"),
                                   GlimControlWidth::flexible(), GlimControlStyle::magenta(), false,
                                   this));
  layout->addWidget(new GlimSlider(0.3, ValueRange{0, 1}, QString("Native"), std::nullopt,
                                   GlimControlWidth::flexible(), GlimControlStyle::green(), true,
                                   this));
  layout->addWidget(
      new InspectorSlider(1.5, ValueRange{0, 5}, "mm", "%.1f", Color::cmyMagenta(), this));

  layout->addWidget(new InspectorSubheader("Symbols", this));
  auto* symbols = new QWidget(this);
  auto* grid = new QGridLayout(symbols);
  grid->setContentsMargins(0, 0, 0, 0);
  int index = 0;
  for (const char* name : gallerySymbols) {
    // Row and column come from the running index: symbol 12 goes to row 1, column 2.
    grid->addWidget(new SymbolView(name, 20, Color::themeInk(), symbols), index / 10, index % 10);
    ++index;
  }
  layout->addWidget(symbols);

  layout->addWidget(new InspectorSubheader("Effects", this));
  layout->addWidget(new EffectsSample(this));
  // The canvas grid animates for its first 30 seconds on screen and then stands still, so pictures
  // of the pane taken in that time can differ.
  auto* dots = new CMYDotGridBackground(DotGridConfig::canvas(), this);
  dots->setFixedHeight(60);
  layout->addWidget(dots);
  layout->addWidget(new BrandRuleView(true, this));
  // Takes up spare height at the bottom, so the samples keep their own heights and stay at the
  // top.
  layout->addStretch(1);
}

// Fills the background itself, because a child widget does not paint its palette's window colour
// unless told to. The temporary painter ends with the statement.
void KitGalleryPane::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), Color::themeCanvas().resolved(appearance_));
}

KitGallery::KitGallery(QWidget* parent)
    : QWidget(parent),
      light_(new KitGalleryPane(Appearance::light, this)),
      dark_(new KitGalleryPane(Appearance::dark, this)) {
  setWindowTitle("Glimra UI kit");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Without spacing or margins the two backgrounds meet in the middle.
  layout->setSpacing(0);
  layout->addWidget(light_);
  layout->addWidget(dark_);
}

// The pointer stays owned by the gallery. Any look other than dark gives the light pane.
KitGalleryPane* KitGallery::pane(Appearance appearance) const {
  return appearance == Appearance::dark ? dark_ : light_;
}

}  // namespace glimra

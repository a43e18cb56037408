#include <gtest/gtest.h>

#include <QApplication>

#include "inspector_fixture.h"
#include "library/library_manager.h"
#include "ui/inspector/inspector_view.h"
#include "ui/kit/appearance.h"

namespace glimra::testing {
namespace {

// The pane with nothing selected on a print-and-cut sheet, in both looks. With
// GLIMRA_INSPECTOR_SCREENSHOT set, each look is saved beside that path ("-light.png",
// "-dark.png") for a person to look at.
struct InspectorLookTest : InspectorFixture {
  LibraryManager library;
};

TEST_F(InspectorLookTest, SheetPaneInLightAndDark) {
  editSheet([](SheetSettings& s) { s.mediaType = MediaType::printAndCut; });
  state.setDiscoveredPrinters({printer("usb-1", "Desk printer", "S12345")});
  for (const Appearance look : {Appearance::light, Appearance::dark}) {
    InspectorView view(state, library);
    view.setPalette(paletteFor(look));
    view.setAutoFillBackground(true);
    view.resize(300, 1180);
    view.show();
    QApplication::processEvents();
    const QImage image = view.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The pane's background follows the look it is drawn in.
    const QColor corner = image.pixelColor(image.width() - 2, image.height() - 2);
    EXPECT_EQ(appearanceOf(view.palette()), look);
    EXPECT_EQ(corner.lightness() < 128, look == Appearance::dark);
    if (const QByteArray path = qgetenv("GLIMRA_INSPECTOR_SCREENSHOT"); !path.isEmpty()) {
      const QString suffix = look == Appearance::dark ? "-dark.png" : "-light.png";
      image.save(QString::fromLocal8Bit(path) + suffix);
    }
  }
}

}  // namespace
}  // namespace glimra::testing

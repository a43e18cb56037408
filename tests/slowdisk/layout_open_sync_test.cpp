#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>

#include "platform/undo_manager.h"
#include "state/document_fixture.h"
#include "sync_watch.h"

namespace glimra::testing {
namespace {

// Opening a layout whose stickers are not in the library writes each photo (and its thumbnail,
// and the sheet's background) into the layout's own folder: copies of what the layout holds,
// written again at every open. They are synced together, once, and off the window's thread: on a
// slow disk a sync for each greyed the window for seconds a photo.
TEST_F(DocumentFixture, OpeningALayoutOfPhotosSyncsTheirCopiesOnceOffTheWindowsThread) {
  std::vector<Sticker> photos;
  for (const char* name : {"a", "b", "c", "d", "e"}) photos.push_back(makeSticker(name));
  layOut(photos, {0, 1, 2, 3, 4});
  SheetSettings settings = state->sheetSettings();
  settings.backgroundOverridePath = writeImage("sheet.png", 30, 30).toStdString();
  settings.backgroundUsesGlobalDefault = false;
  state->setSheetSettings(settings);
  ASSERT_TRUE(state->writeDocument(path("photos.glimra")));

  const auto opened = makeState();
  UndoManager undo;
  QCoreApplication::processEvents();  // what the save noted in the settings is written
  defaults.waitForWrites();
  const SyncWatch syncs;
  ASSERT_TRUE(QCoro::waitFor(
      opened->openDocumentInBackground(path("photos.glimra"), &undo, /*remembered=*/false)));
  ASSERT_EQ(opened->library().front().stickers.size(), 5u) << "the layout's own stickers";
  ASSERT_TRUE(opened->sheetSettings().backgroundOverridePath);
  EXPECT_TRUE(QString::fromStdString(*opened->sheetSettings().backgroundOverridePath)
                  .startsWith(assetsRoot()));
  EXPECT_EQ(syncs.onMainThread(), 0);
  EXPECT_EQ(syncs.elsewhere(), 1) << "eleven files, one sync";
}

}  // namespace
}  // namespace glimra::testing

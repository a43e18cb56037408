#include <gtest/gtest.h>

#include <optional>

#include "library/library_manager_fixture.h"
#include "platform/undo_manager.h"
#include "sync_watch.h"

namespace glimra::testing {
namespace {

// Fill Background writes a new image the sticker then shows: the user's own, synced to the
// disk, but on a worker. The sync, seconds on a slow disk, never holds the window.
TEST_F(LibraryFixture, FillBackgroundSyncsItsImageOffTheWindowsThread) {
  Sticker photo;
  photo.id = Uuid::random();
  photo.name = "photo";
  photo.fileURL = writeImage(input("photo.png"), blobOnWhite(200, 150), "png").toStdString();
  state->setLibrary({StickerGroup{Uuid::random(), "Mine", StickerGroup::Kind::local, {photo}}});
  UndoManager undo;

  const SyncWatch syncs;
  finish(manager->fillBackground(photo.id, Qt::yellow, std::nullopt, &undo));
  ASSERT_NE(state->library()[0].stickers[0].fileURL, photo.fileURL) << "the fill failed";
  EXPECT_EQ(syncs.onMainThread(), 0);
  EXPECT_GE(syncs.elsewhere(), 1) << "the filled image reaches the disk";
}

}  // namespace
}  // namespace glimra::testing

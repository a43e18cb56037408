#include <gtest/gtest.h>

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "document_fixture.h"
#include "platform/app_pools.h"
#include "platform/undo_manager.h"
#include "state/placement_clip.h"
#include "support/event_wait.h"
#include "support/held_workers.h"

namespace glimra {
namespace {

// A picture whose pixels tell it apart, as the sticker's image file: a gradient with a mark in
// one corner.
void drawDistinctPicture(const std::string& path) {
  QImage image(30, 16, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(x * 8, y * 15, 90, 255));
  }
  image.setPixel(0, 0, qRgba(1, 2, 3, 255));
  ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

QImage pixelsOf(const QString& path) {
  return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

struct ClipboardPictures : testing::DocumentFixture {
  QClipboard& clipboard = *QGuiApplication::clipboard();
  UndoManager undo;

  ClipboardPictures() { clipboard.clear(); }

  QByteArray clipboardBytes() const {
    const QMimeData* data = clipboard.mimeData();
    return data ? data->data(PlacementClip::kPlacementsMimeType) : QByteArray();
  }
  // What another running copy finds: the clipboard's data alone, read afresh.
  void putOnClipboard(const QByteArray& bytes) {
    auto data = std::make_unique<QMimeData>();
    data->setData(PlacementClip::kPlacementsMimeType, bytes);
    clipboard.setMimeData(data.release());
  }

  static void waitForCopy(AppState& copying) {
    const QDeadlineTimer deadline(testing::kEventWaitCap);
    while (copying.isCopyingPlacements() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_FALSE(copying.isCopyingPlacements());
  }

  // The sticker a placement shows, looked up in its state's library.
  static const Sticker& stickerOf(const AppState& of, const Placement& placement) {
    const Sticker* found = of.sticker(placement.stickerID);
    EXPECT_NE(found, nullptr);
    return *found;
  }
};

// A layout's own sticker ("Document Assets": the library's version differs, or the library
// no longer has it) copied from its sheet, then New or Open, which take the layout's assets
// folder away; pasted into the same running copy or into another one that reads the
// clipboard's data: the sticker comes back with its picture.
TEST_F(ClipboardPictures, ALayoutsOwnStickerPastesWithItsPictureAfterNewOrOpen) {
  const Sticker heart = makeSticker("heart");
  drawDistinctPicture(*heart.fileURL);
  const QImage pixels = pixelsOf(QString::fromStdString(*heart.fileURL));
  layOut({makeSticker("star")}, {0});
  ASSERT_TRUE(state->writeDocument(path("Other.glimra")));
  state->documentID = Uuid::random();  // another layout, with an assets folder of its own
  layOut({heart}, {0});
  ASSERT_TRUE(state->writeDocument(path("Sheet.glimra")));
  Sticker changedInLibrary = heart;
  changedInLibrary.cutLayers[0].cutMarginMM = 2.5;

  enum class Library { changed, removed };
  enum class Leave { newLayout, openAnother };
  enum class PasteIn { sameProcess, secondProcess };
  for (const Library library : {Library::changed, Library::removed}) {
    for (const Leave leave : {Leave::newLayout, Leave::openAnother}) {
      for (const PasteIn pasteIn : {PasteIn::sameProcess, PasteIn::secondProcess}) {
        SCOPED_TRACE(::testing::Message() << "library " << int(library) << ", leave " << int(leave)
                                          << ", paste in " << int(pasteIn));
        clipboard.clear();
        const auto user = makeState();
        if (library == Library::changed) {
          user->setLibrary({StickerGroup{
              Uuid::random(), "Mine", StickerGroup::Kind::local, {changedInLibrary}}});
        }
        ASSERT_TRUE(user->openDocument(path("Sheet.glimra"), &undo));
        const Placement copied = user->placements().at(0);
        ASSERT_TRUE(user->isDocumentAssetSticker(copied.stickerID));
        const Sticker original = stickerOf(*user, copied);
        const QString assetFile = QString::fromStdString(*original.fileURL);

        user->setSelection({copied.id});
        user->copySelectedPlacements();
        waitForCopy(*user);
        const QByteArray clip = clipboardBytes();
        ASSERT_FALSE(clip.isEmpty());

        if (leave == Leave::newLayout) {
          user->newDocument(&undo);
        } else {
          ASSERT_TRUE(user->openDocument(path("Other.glimra"), &undo));
        }
        ASSERT_FALSE(QFile::exists(assetFile)) << "the layout's assets folder went";

        std::unique_ptr<AppState> second;
        AppState* pasting = user.get();
        if (pasteIn == PasteIn::secondProcess) {
          second = makeState();
          clipboard.clear();
          putOnClipboard(clip);
          pasting = second.get();
        }
        const std::size_t before = pasting->placements().size();
        pasting->pastePlacements(&undo);
        ASSERT_EQ(pasting->placements().size(), before + 1);
        const Placement& pasted = pasting->placements().back();
        EXPECT_EQ(pasted.size, copied.size);
        const Sticker& recreated = stickerOf(*pasting, pasted);
        EXPECT_EQ(recreated.cutLayers, original.cutLayers);
        ASSERT_TRUE(recreated.fileURL);
        const QString image = QString::fromStdString(*recreated.fileURL);
        EXPECT_TRUE(QFile::exists(image));
        EXPECT_EQ(pixelsOf(image), pixels);
        EXPECT_TRUE(dialogs.alerts.empty());

        // A later New, here or in the other running copy, leaves the pasted picture alone.
        user->setDocumentModified(false);
        user->newDocument(&undo);
        EXPECT_TRUE(QFile::exists(image));
      }
    }
  }
}

// A clip names an image that is no longer there (an older clip of a layout since closed, or a
// copy removed): a sticker re-created from it would print blank and cut round nothing, so that
// placement is left out and the user is told why. A clip whose sticker the library has still
// pastes, and so do clips without an image.
TEST_F(ClipboardPictures, AClipWhoseImageIsGonePastesNothingAndSaysWhy) {
  const Sticker heart = makeSticker("heart");
  const auto clipJson = [](const std::string& name, const Uuid& stickerID,
                           std::optional<QString> file) {
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = stickerID;
    placement.size = {40, 20};
    json::Ordered clip =
        PlacementClip{placement, name, stickerID, std::nullopt, std::nullopt}.toJson();
    if (file) clip["fileURL"] = QUrl::fromLocalFile(*file).toString().toStdString();
    return clip;
  };
  const auto gone = clipJson("Lost", Uuid::random(), path("DocumentAssets-gone/lost.png"));
  const auto goneToo = clipJson("Lost too", Uuid::random(), path("gone.png"));
  const auto inLibrary = clipJson("Heart", heart.id, path("gone-heart.png"));
  const auto imageless = clipJson("Blank by design", Uuid::random(), std::nullopt);

  const struct {
    const char* name;
    json::Ordered clips;
    std::size_t pasted;
    std::optional<QString> told;
  } cases[] = {
      {"one gone", json::Ordered::array({gone}), 0, "\u201cLost\u201d could not be pasted."},
      {"two gone", json::Ordered::array({gone, goneToo}), 0, "2 stickers could not be pasted."},
      {"one gone beside one found", json::Ordered::array({inLibrary, gone}), 1,
       "\u201cLost\u201d could not be pasted."},
      {"found by its ID", json::Ordered::array({inLibrary}), 1, std::nullopt},
      {"no image named", json::Ordered::array({imageless}), 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.alerts.clear();
    state = makeState();
    layOut({heart}, {});
    state->setDocumentModified(false);
    const StickerLibrary library = state->library();
    putOnClipboard(QByteArray::fromStdString(json::writeCompact(c.clips)));
    if (c.told) dialogs.alertAnswers.push_back({});
    state->pastePlacements(&undo);

    EXPECT_EQ(state->placements().size(), c.pasted);
    EXPECT_EQ(state->documentModified(), c.pasted > 0);
    EXPECT_EQ(undo.canUndo(), c.pasted > 0);
    state->library().forEachSticker([](const Sticker& sticker) {
      EXPECT_NE(sticker.name.rfind("Lost", 0), 0u) << "no blank sticker joins the library";
    });
    if (!c.told) {
      EXPECT_TRUE(dialogs.alerts.empty());
      continue;
    }
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message, *c.told);
    EXPECT_TRUE(dialogs.alerts[0].informativeText.contains("can no longer be found"));
    undo.removeAllActions();
  }
}

// Copy, then New at once, then Paste, while the copy's images are still being copied: New
// leaves the images being read alone, the paste waits for the copy and pastes it whole, and the
// clipboard then names the lasting copy.
TEST_F(ClipboardPictures, APasteAfterNewWaitsForTheCopyStillBeingMade) {
  const Sticker heart = makeSticker("heart");
  drawDistinctPicture(*heart.fileURL);
  const QImage original = pixelsOf(QString::fromStdString(*heart.fileURL));
  layOut({heart}, {0});
  ASSERT_TRUE(state->writeDocument(path("Sheet.glimra")));
  const auto user = makeState();
  ASSERT_TRUE(user->openDocument(path("Sheet.glimra"), &undo));
  const Placement copied = user->placements().at(0);
  const QString assetFile = QString::fromStdString(*user->sticker(copied.stickerID)->fileURL);
  ASSERT_TRUE(user->isDocumentAssetSticker(copied.stickerID));

  clipboard.clear();
  testing::HeldWorkers held(documentAssetPool());
  user->setSelection({copied.id});
  user->copySelectedPlacements();
  EXPECT_TRUE(user->isCopyingPlacements());
  EXPECT_TRUE(clipboardBytes().isEmpty()) << "not on the clipboard before its images last";
  user->newDocument(&undo);
  EXPECT_TRUE(QFile::exists(assetFile)) << "an image being copied is not taken away";
  user->pastePlacements(&undo);
  EXPECT_TRUE(user->placements().empty()) << "the paste waits for the copy";

  held.release();
  waitForCopy(*user);
  ASSERT_EQ(user->placements().size(), 1u);
  const Sticker& recreated = *user->sticker(user->placements()[0].stickerID);
  ASSERT_TRUE(recreated.fileURL);
  EXPECT_NE(*recreated.fileURL, assetFile.toStdString());
  EXPECT_EQ(pixelsOf(QString::fromStdString(*recreated.fileURL)), original);
  const auto clips = PlacementClip::decodeList(clipboardBytes());
  ASSERT_TRUE(clips && clips->size() == 1);
  EXPECT_EQ(clips->front().fileURL, recreated.fileURL);

  // The next New removes the closed layout's folder, as no copy reads it any more.
  user->setDocumentModified(false);
  user->newDocument(&undo);
  EXPECT_FALSE(QFile::exists(assetFile));
}

}  // namespace
}  // namespace glimra

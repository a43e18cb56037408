/*
 * Gives each document test a temporary folder and an app state whose dialogs, clock and renderers
 * are under the test's control. Tests build stickers from small PNG files written to that folder,
 * lay them out through the library and placements, then save, open or reset documents. Further
 * states made by the same fixture share its services and recorders, so a second one can open what
 * the first saved.
 */
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/fake_dialogs.h"
#include "support/virtual_clock.h"

namespace glimra::testing {

// Equal arguments give equal bytes, so stickers that a test must tell apart by image data need
// different sizes or colours.
inline QByteArray pngOfSize(int width, int height, QColor color = Qt::red) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A state with scripted dialogs, its own defaults file, a virtual clock and fake renderers:
// the preview renderer records the image files the library pointed at when it ran.
struct DocumentFixture : ::testing::Test {
  QTemporaryDir folder;
  VirtualClock clock;
  // Members initialise in declaration order: the folder must exist before the defaults file is
  // named, and the services before makeState() takes their addresses.
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  FakeDialogs dialogs;
  std::unique_ptr<AppState> state = makeState();

  int previewRenders = 0;
  std::vector<std::optional<std::string>> fileURLsSeenByPreview;
  std::vector<std::pair<double, double>> placeholderSizes;

  std::unique_ptr<AppState> makeState() {
    auto made =
        std::make_unique<AppState>(AppState::Services{&clock, &defaults, &knownPrinters, &dialogs});
    made->sheetPreviewRenderer = [this](const AppState& of, int maxDimension) {
      ++previewRenders;
      // The count runs on over all renders, while the URLs are those of the latest one only.
      fileURLsSeenByPreview.clear();
      of.library().forEachSticker(
          [this](const Sticker& sticker) { fileURLsSeenByPreview.push_back(sticker.fileURL); });
      // The returned closure may run on a save's worker, so it holds just a copied number;
      // recording is already done by then.
      return [maxDimension] {
        // Integer division: 512 gives an 8 by 8 image, and anything under 64 gives size 0 and
        // empty bytes.
        return std::optional<QByteArray>(pngOfSize(maxDimension / 64, maxDimension / 64));
      };
    };
    made->templatePlaceholderRenderer = [this](double width, double height, double) {
      placeholderSizes.emplace_back(width, height);
      return std::optional<QByteArray>(pngOfSize(4, 4, Qt::gray));
    };
    return made;
  }

  QString path(const QString& name) const { return folder.filePath(name); }

  // The content is PNG whatever suffix the name has, and an existing file of that name is
  // overwritten.
  QString writeImage(const QString& name, int width = 40, int height = 20) {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngOfSize(width, height));
    return path(name);
  }

  // Files are named after the sticker, so a repeated name overwrites the earlier sticker's images.
  Sticker makeSticker(const std::string& name, int width = 40, int height = 20) {
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.name = name;
    sticker.fileURL =
        writeImage(QString::fromStdString(name) + ".png", width, height).toStdString();
    sticker.thumbnailURL =
        writeImage(QString::fromStdString(name) + "-small.png", width / 2, height / 2)
            .toStdString();
    StickerCutLayer layer;
    layer.id = Uuid::random();
    layer.name = "Cut 1";
    layer.path = CutPath::unitRectangle();
    sticker.cutLayers = {layer};
    return sticker;
  }

  static Placement placementOf(const Sticker& sticker, double x) {
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = sticker.id;
    placement.position = {x, 100};
    placement.size = {80, 40};
    return placement;
  }

  // A library group "Mine" with the stickers, and one placement of each listed sticker.
  void layOut(const std::vector<Sticker>& stickers, const std::vector<std::size_t>& placed) {
    state->setLibrary({StickerGroup{Uuid::random(), "Mine", StickerGroup::Kind::local, stickers}});
    std::vector<Placement> placements;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      // Indexes {0, 1, 0} give x of 50, 110 and 170; at 80 wide, neighbours overlap. Indexes are
      // not range-checked.
      placements.push_back(placementOf(stickers[placed[i]], 50.0 + 60.0 * static_cast<double>(i)));
    }
    state->setPlacements(placements);
  }

  static QString assetsRoot() { return applicationDataDirectory() + "/DocumentAssets"; }
  // A missing root gives an empty list.
  static QStringList assetFolders() {
    return QDir(assetsRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  }
  // The result points into the current state's library, so look it up again after the library or
  // state is replaced.
  const StickerGroup* documentAssetsGroup() const {
    for (const auto& group : state->library()) {
      if (group.name == "Document Assets" && group.kind == StickerGroup::Kind::local) return &group;
    }
    return nullptr;
  }
};

}  // namespace glimra::testing

#pragma once

#include <QRandomGenerator>
#include <string>
#include <utility>

#include "model/session_document.h"

namespace glimra {

// A layout of 50 placed stickers whose images of `imageBytes` do not compress, as photos do
// not; its preview is a stand-in of 100 kB.
inline SessionDocument largeDocument(qsizetype imageBytes) {
  SessionDocument document;
  document.documentID = Uuid::random();
  document.settings = SheetSettings::makeDefault();
  for (int i = 0; i < 50; ++i) {
    SessionStickerAsset asset;
    asset.id = Uuid::random();
    asset.name = "Photo " + std::to_string(i);
    asset.imageFileExtension = "jpg";
    QByteArray image(imageBytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(image.data()),
                                          image.size() / 4);
    asset.imageData = image;
    asset.cutLayers = std::vector<StickerCutLayer>(1);
    asset.cutLayers->front().path = CutPath::unitRectangle();
    document.stickers.push_back(std::move(asset));
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = document.stickers.back().id;
    placement.size = {96, 96};
    document.placements.push_back(placement);
  }
  document.previewPNGData = QByteArray(100000, 'p');
  return document;
}

}  // namespace glimra

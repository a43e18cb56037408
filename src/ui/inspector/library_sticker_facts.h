#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "model/sticker.h"

namespace glimra {

// A labelled fact of a library sticker's file ("Name", "Pixels", "Type").
struct StickerInfoRow {
  QString label;
  QString value;

  bool operator==(const StickerInfoRow&) const = default;
};

std::vector<StickerInfoRow> stickerInfoRows(const Sticker& sticker);

// Each kind of cut layer with its count, in the order the kinds first occur.
std::vector<std::pair<StickerCutLayer::Kind, int>> cutLayerKindSummary(const Sticker& sticker);

// The "Cut Path" summary: a headline and, for several layers, one line per kind.
struct CutPathSummary {
  enum class Tone { none, single, several };
  Tone tone = Tone::none;
  QString headline;
  QStringList lines;

  bool operator==(const CutPathSummary&) const = default;
  static CutPathSummary of(const Sticker& sticker);
};

}  // namespace glimra

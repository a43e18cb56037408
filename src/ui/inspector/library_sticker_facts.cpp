/*
 * Derives the display texts for a library sticker: facts about its file and a summary of its cut
 * layers. These are plain functions of the sticker passed in, and CutPathSummary::of uses
 * cutLayerKindSummary for its lines. The results can be compared by value, so a view can tell
 * whether anything it shows has changed.
 */
#include "ui/inspector/library_sticker_facts.h"

#include <QFileInfo>
#include <cmath>

namespace glimra {

std::vector<StickerInfoRow> stickerInfoRows(const Sticker& sticker) {
  std::vector<StickerInfoRow> rows;
  rows.push_back({QStringLiteral("Name"),
                  QString::fromStdString(sticker.sourceFileName.value_or(sticker.name))});
  // A sticker whose pixel size is unknown gets no such row; fractions are rounded, so 99.6 reads
  // 100.
  if (const std::optional<Size> pixels = sticker.imagePixelSize()) {
    rows.push_back({QStringLiteral("Pixels"), QStringLiteral("%1 × %2")
                                                  .arg(qint64(std::llround(pixels->width)))
                                                  .arg(qint64(std::llround(pixels->height)))});
  }
  if (sticker.fileURL) {
    const QString fileName = QFileInfo(QString::fromStdString(*sticker.fileURL)).fileName();
    // Takes what follows the last dot: "art.v2.png" gives "PNG". With no dot (-1) or only a
    // leading one (0), as in ".png", the value is empty but the row stays.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    rows.push_back(
        {QStringLiteral("Type"), dot <= 0 ? QString() : fileName.mid(dot + 1).toUpper()});
  }
  return rows;
}

std::vector<std::pair<StickerCutLayer::Kind, int>> cutLayerKindSummary(const Sticker& sticker) {
  std::vector<std::pair<StickerCutLayer::Kind, int>> summary;
  for (const StickerCutLayer& layer : sticker.cutLayers) {
    // A linear search instead of a map keeps the order of first occurrence: kinds A, B, A give (A,
    // 2), (B, 1).
    auto found = std::find_if(summary.begin(), summary.end(),
                              [&](const auto& entry) { return entry.first == layer.kind; });
    if (found == summary.end()) {
      summary.emplace_back(layer.kind, 1);
    } else {
      ++found->second;
    }
  }
  return summary;
}

CutPathSummary CutPathSummary::of(const Sticker& sticker) {
  const auto label = [](StickerCutLayer::Kind kind) {
    const std::string_view name = StickerCutLayer::displayName(kind);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
  };
  if (sticker.cutLayers.empty()) return {Tone::none, QStringLiteral("No cut path"), {}};
  if (sticker.cutLayers.size() == 1) {
    const StickerCutLayer& layer = sticker.cutLayers.front();
    QString text = label(layer.kind);
    const std::size_t points = layer.path.allPoints().size();
    // A layer without points shows its kind alone.
    if (points > 0) text += QStringLiteral(" · %1 points").arg(points);
    return {Tone::single, text, {}};
  }
  CutPathSummary summary{
      Tone::several, QStringLiteral("%1 cut paths").arg(sticker.cutLayers.size()), {}};
  // Three layers of kinds A, B, A give the headline "3 cut paths" and the lines "2 × A" and "1 ×
  // B".
  for (const auto& [kind, count] : cutLayerKindSummary(sticker)) {
    summary.lines.push_back(QStringLiteral("%1 × %2").arg(count).arg(label(kind)));
  }
  return summary;
}

}  // namespace glimra

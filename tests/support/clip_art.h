#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>
#include <string>

#include "model/cut_path.h"
#include "model/sticker_cut_layer.h"
#include "model/svg_import.h"
#include "platform/number_text.h"
#include "platform/uuid.h"

namespace glimra::testing {

// A blend as illustration programs write one to shade a shape: `copies` copies of one wide
// ellipse, each moved a fraction of a unit from the one before, in a 750 x 470 view box.
// Grown by a margin, their outlines lie nearly on top of one another and cross at every step.
inline QByteArray ellipseBlendSVG(int copies) {
  std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 750 470">)";
  for (int i = 0; i < copies; ++i) {
    svg += R"(<ellipse cx=")" + formatFixed(374.84 + 0.03 * i, 3) + R"(" cy=")" +
           formatFixed(354.9 - 0.209 * i, 3) + R"(" rx="374.81" ry="108.57"/>)";
  }
  svg += "</svg>";
  return QByteArray::fromStdString(svg);
}

// The file of a drawing of the clip art Debian ships with a children's paint program
// (tuxpaint-stamps-default), by its name under the stamps folder without ".svg".
inline QString stampPath(const QString& name) {
  return QStringLiteral("/usr/share/tuxpaint/stamps/") + name + QStringLiteral(".svg");
}

// That drawing's bytes; nothing when it is not installed.
inline std::optional<QByteArray> stampSVG(const QString& name) {
  QFile file(stampPath(name));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// A drawing's shapes as an import makes its cut outline, and the size of a placement
// `widthMM` wide in the drawing's proportion, made `widening` times wider still.
struct ImportedDrawing {
  CutPath shapes;
  Size sizeMM;
};

inline std::optional<ImportedDrawing> importedDrawing(const QByteArray& svg, double widthMM,
                                                      double widening = 1) {
  const auto shapes = importSVGCutPath(svg);
  const auto source = svgSourceRectangle(svg);
  if (!shapes || !source) return std::nullopt;
  return ImportedDrawing{CutPath{*shapes},
                         {widthMM * widening, widthMM * source->height / source->width}};
}

// The cut layer an import gives a drawing: its shapes, grown by `marginMM`.
inline StickerCutLayer drawingCutLayer(const CutPath& shapes, double marginMM) {
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = "Cut 1";
  layer.kind = StickerCutLayer::Kind::svg;
  layer.path = shapes;
  layer.appliesCutMargin = true;
  layer.cutMarginMM = marginMM;
  return layer;
}

}  // namespace glimra::testing

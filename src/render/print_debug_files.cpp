/*
 * Gathers what a print job would send for a sheet and writes it to a folder. The JPEG and cut SVG
 * come first; on media that cut, the PLT stream is encoded from that SVG and the toolpath drawing
 * from both. All contents are built in memory before the single write, so a rendering or encoding
 * failure touches no file. Failures come back as text to show.
 */
#include "render/print_debug_files.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/file_io.h"
#include "render/cut_svg.h"
#include "render/debug_toolpath_svg.h"
#include "render/plt_encoder.h"
#include "render/plt_error.h"
#include "render/print_jpeg.h"

namespace glimra {

std::string sanitizedFileBaseName(std::string_view title) {
  constexpr std::string_view kReplaced = "/:\\?%*|\"<>";
  std::string name(title);
  for (char& c : name) {
    // Swaps one character for one, so "a/b: 5%" becomes "a-b- 5-" and only an empty title reaches
    // the fallback name.
    if (kReplaced.find(c) != std::string_view::npos) c = '-';
  }
  return name.empty() ? "Glimra" : name;
}

std::int64_t cutterPressure(double pressure) {
  // Far beyond any knife, but inside the integer range, so the conversion is defined.
  constexpr double kLimit = 1e15;
  // Infinities give 0 as well; the clamp below would otherwise turn them into the limit.
  if (!std::isfinite(pressure)) return 0;
  return static_cast<std::int64_t>(std::trunc(std::clamp(pressure, -kLimit, kLimit)));
}

std::optional<QString> writePrintDebugFiles(const QString& folder, const std::string& baseName,
                                            const PrintDebugSheet& sheet) {
  const auto path = [&folder, &baseName](std::string_view suffix) {
    return QDir(folder).filePath(QString::fromStdString(baseName + std::string(suffix)));
  };
  const auto jpeg =
      PrintJobRenderer::renderSheetJPEG(sheet.placements, sheet.lookup, sheet.settings,
                                        sheet.backgroundImagePath, sheet.backgroundColor);
  if (!jpeg) return QStringLiteral("Could not render print debug files.");
  // An absent cut SVG becomes empty bytes, so the second entry is still there.
  const QByteArray svg = PrintJobRenderer::cutSVG(sheet.placements, sheet.lookup, sheet.settings)
                             .value_or(QByteArray());
  std::vector<FileContent> files{{path(kPrintDebugSuffixes[0]), *jpeg},
                                 {path(kPrintDebugSuffixes[1]), svg}};
  try {
    if (sheet.settings.supportsCut()) {
      const std::int64_t kiss = cutterPressure(sheet.settings.knifePressure);
      const std::int64_t perf = cutterPressure(sheet.settings.perfCut.knifePressure);
      QByteArray plt = PLTEncoder::encode(svg, kiss, perf, sheet.settings.perfCut.dashLengthMM,
                                          sheet.settings.perfCut.dashSpacingMM);
      // Needs the PLT bytes, so it runs before they are moved into the list.
      QByteArray toolpath = DebugToolpathSVG::makeSVG(svg, plt, kiss, perf);
      files.push_back({path(kPrintDebugSuffixes[2]), std::move(plt)});
      files.push_back({path(kPrintDebugSuffixes[3]), std::move(toolpath)});
    }
    writeFileSetAtomically(files);
  } catch (const PLTError& error) {
    return QString::fromStdString(error.description());
  } catch (const FileError& error) {
    return QString::fromUtf8(error.what());
  }
  return std::nullopt;
}

}  // namespace glimra

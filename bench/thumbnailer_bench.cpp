#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "large_document.h"

namespace glimra {
namespace {

// A layout of 100 MB: 50 photos of 1.5 MB as base64 in the sticker data, and the 512-pixel
// preview the application writes placed after all of it, so the
// whole file has to be scanned.
void writeLargeLayout(const QString& path) {
  SessionDocument document = largeDocument(1500 * 1024);
  QImage sheet(512, 366, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  for (int i = 0; i < 40; ++i)
    painter.fillRect(QRect(12 * i, 9 * i % 300, 60, 50), QColor::fromHsv(i * 9, 200, 230));
  painter.end();
  QBuffer buffer(&document.previewPNGData);
  buffer.open(QIODevice::WriteOnly);
  sheet.save(&buffer, "PNG");

  json::Ordered value = document.toJson();
  const json::Ordered preview = value["previewPNGData"];
  value.erase("previewPNGData");
  value["previewPNGData"] = preview;
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(QByteArray::fromStdString(value.dump(2)));
}

struct Measured {
  double seconds = 0;     // wall time
  double cpuSeconds = 0;  // user and system time: the work itself, whatever else the machine runs
  double peakBytes = 0;   // resident memory at its peak
};

// Runs the thumbnailer as a file manager would, in a process of its own; none when it fails.
std::optional<Measured> runThumbnailer(const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(GLIMRA_RUN_MEASURED, QStringList{GLIMRA_THUMBNAILER_PROGRAM} + arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return std::nullopt;
  const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
  if (figures.size() != 3) return std::nullopt;
  return Measured{figures[0].toDouble() / 1e6, figures[1].toDouble() / 1e6,
                  figures[2].toDouble() * 1024};
}

// The thumbnail of a large layout, end to end: process start, the scan of the whole file
// (from the page cache, as right after a save), the decode, the scaling and the write.
void BM_ThumbnailOfLargeLayout(benchmark::State& state) {
  const QTemporaryDir dir;
  const QString layout = dir.filePath("large.glimra");
  writeLargeLayout(layout);
  const QStringList arguments{"-s", "256", layout, dir.filePath("thumbnail.png")};
  double peak = 0;
  double cpu = 0;
  for (auto _ : state) {
    const auto measured = runThumbnailer(arguments);
    if (!measured) {
      state.SkipWithError("the thumbnailer failed");
      return;
    }
    state.SetIterationTime(measured->seconds);
    cpu += measured->cpuSeconds;
    peak = std::max(peak, measured->peakBytes);
  }
  state.counters["fileMB"] = static_cast<double>(QFile(layout).size()) / 1e6;
  state.counters["peakRssMB"] = peak / 1e6;
  state.counters["childCpuMs"] = cpu * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ThumbnailOfLargeLayout)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace
}  // namespace glimra

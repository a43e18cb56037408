#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>

#include "geometry/auto_tracer.h"
#include "geometry/background_filler.h"
#include "geometry/background_remover.h"
#include "process_memory.h"
#include "support/subject_composites.h"

namespace glimra {
namespace {

// A real photo (a cup on a wooden table, from python3-skimage) enlarged to twelve megapixels,
// as a camera's JPEG.
QString twelveMegapixelPhoto(const QTemporaryDir& folder) {
  const QImage photo("/usr/lib/python3/dist-packages/skimage/data/coffee.png");
  const QString path = folder.filePath("coffee-12mp.jpg");
  photo.scaled(4243, 2828, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(path, "JPEG", 92);
  return path;
}

// The shared segmenter with its network read, as it is after the session's first Remove
// Background: the figures below are of every later one.
const SubjectSegmenter& readSegmenter() {
  const SubjectSegmenter& segmenter = *testing::sharedSubjectSegmenter();
  segmenter.subjectShare(cv::Mat(64, 64, CV_8UC3, cv::Scalar(128, 128, 128)));
  return segmenter;
}

QCoro::Task<void> removeBackground(QString source, QString output, QEventLoop& loop, bool& failed) {
  try {
    co_await BackgroundRemover::removeBackground(std::move(source), std::move(output),
                                                 testing::sharedSubjectSegmenter());
  } catch (const std::exception&) {
    failed = true;
  }
  loop.quit();
}

// Remove Background's whole road: read the photo, cut the subject out, write the PNG. The
// main thread sleeps in its event loop meanwhile, as the application's would.
void removeBackground12Megapixels(benchmark::State& state) {
  const QTemporaryDir folder;
  const QString source = twelveMegapixelPhoto(folder);
  const QString output = folder.filePath("out.png");
  readSegmenter();
  for (auto _ : state) {
    QEventLoop loop;
    bool failed = false;
    removeBackground(source, output, loop, failed);
    loop.exec();
    if (failed) {
      state.SkipWithError("the photo did not go through");
      return;
    }
  }
}
BENCHMARK(removeBackground12Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing the cut-out: the PNG encoder's share of the road.
void writeCutOut12Megapixels(benchmark::State& state) {
  const QTemporaryDir folder;
  const QImage cut = BackgroundRemover::maskedImage(
      *AutoTracer::loadImage(twelveMegapixelPhoto(folder)), *testing::sharedSubjectSegmenter());
  for (auto _ : state)
    benchmark::DoNotOptimize(writePNGFile(cut, folder.filePath("out.png"), PNGCompression::quick));
}
BENCHMARK(writeCutOut12Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The segmentation alone, on the decoded photo.
void maskedImage12Megapixels(benchmark::State& state) {
  const QTemporaryDir folder;
  const auto image = AutoTracer::loadImage(twelveMegapixelPhoto(folder));
  const SubjectSegmenter& segmenter = readSegmenter();
  for (auto _ : state) benchmark::DoNotOptimize(BackgroundRemover::maskedImage(*image, segmenter));
}
BENCHMARK(maskedImage12Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first Remove Background of a session also reads the network from its file.
void readSubjectSegmenter(benchmark::State& state) {
  const cv::Mat photo(768, 1024, CV_8UC3, cv::Scalar(128, 128, 128));
  for (auto _ : state) {
    const SubjectSegmenter segmenter;
    benchmark::DoNotOptimize(segmenter.subjectShare(photo));
  }
}
BENCHMARK(readSubjectSegmenter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory the network takes while it is read, and what is left of it once Remove
// Background frees it again after a while of not being used.
void subjectSegmenterMemory(benchmark::State& state) {
  const cv::Mat photo(768, 1024, CV_8UC3, cv::Scalar(128, 128, 128));
  SubjectSegmenter segmenter;
  const double before = processStatusBytes("VmRSS:");
  double held = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(segmenter.subjectShare(photo));
    held = processStatusBytes("VmRSS:");
    segmenter.release();
  }
  constexpr double kMegabyte = 1 << 20;
  state.counters["heldMB"] = (held - before) / kMegabyte;
  state.counters["leftAfterReleaseMB"] = (processStatusBytes("VmRSS:") - before) / kMegabyte;
}
BENCHMARK(subjectSegmenterMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace glimra

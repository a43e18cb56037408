#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/virtual_clock.h"
#include "ui/mainwindow/confetti_canvas.h"
#include "ui/mainwindow/job_log_console.h"
#include "ui/mainwindow/progress_frame_clock.h"
#include "xvfb_probe.h"

namespace glimra {
namespace {

// One frame of the finished-job confetti: 600 chips over a 1400 x 900 window.
void BM_ConfettiFrame(benchmark::State& state) {
  std::vector<ChipSeed> chips;
  for (int i = 0; i < ConfettiCanvas::chipCount; ++i) chips.push_back(ConfettiCanvas::makeChip(i));
  QImage frame(1400, 900, QImage::Format_ARGB32_Premultiplied);
  double t = 0;
  for (auto _ : state) {
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    ConfettiCanvas::drawChips(painter, chips, QSizeF(frame.size()), t, Appearance::dark);
    t += 1.0 / 60;
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_ConfettiFrame)->Unit(benchmark::kMillisecond);

JobEvent pollEvent(std::size_t n) {
  return JobEvent::make(JobEvent::Tag::info,
                        "Poll " + std::to_string(n) + ": state=40 sub=3019 copy=1/2");
}

// One more event in the job log of a job that has already logged 5000: the shown log takes
// the new line and scrolls to it. The repaint that follows is one per frame whatever number
// of lines arrived, and is left out of the time.
void BM_JobLogAppend(benchmark::State& state) {
  testing::VirtualClock clock;
  ProgressFrameClock frames(clock);
  std::vector<JobEvent> events;
  for (std::size_t i = 0; i < 5000; ++i) events.push_back(pollEvent(i));
  JobLogConsole console([&events]() -> const std::vector<JobEvent>& { return events; }, frames);
  console.resize(696, 180);
  console.show();
  console.sync();
  QCoreApplication::processEvents();
  // Room for every appended event up front: the benchmark times the log, not the vector.
  events.reserve(events.size() + 100000);
  for (auto _ : state) {
    events.push_back(pollEvent(events.size()));
    console.sync();
    if (events.size() % 64 == 0) {
      state.PauseTiming();
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_JobLogAppend)->Unit(benchmark::kMicrosecond)->Iterations(5000);

// The same event through the print queue, whose update copies the job with all its events.
void BM_JobLogAppendThroughQueue(benchmark::State& state) {
  QTemporaryDir folder;
  testing::VirtualClock clock;
  UserDefaults defaults(folder.filePath("defaults.json"));
  KnownPrinterStore knownPrinters(defaults);
  AppState app(AppState::Services{&clock, &defaults, &knownPrinters});
  PrintQueue& queue = app.printQueue();
  PrintQueueJob job;
  job.id = Uuid::random();
  for (std::size_t i = 0; i < 5000; ++i) job.events.push_back(pollEvent(i));
  queue.setPrintQueue({job});
  queue.showPrintJobProgress(job.id);
  ProgressFrameClock frames(clock);
  JobLogConsole console([&queue]() -> const std::vector<JobEvent>& { return queue.jobEvents(); },
                        frames);
  QObject::connect(&queue, &PrintQueue::jobEventsChanged, &console, &JobLogConsole::sync);
  console.resize(696, 180);
  console.show();
  console.sync();
  for (auto _ : state) {
    queue.appendPrintJobLog(job.id, false, "Poll: state=40 sub=3019");
    if (queue.jobEvents().size() % 64 == 0) {
      state.PauseTiming();
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_JobLogAppendThroughQueue)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The process's processor time while the sheet shows a long print in a real window under a
// virtual X server for 20 s, as a share of one core (counter "cpu_percent"). Runs the small
// program beside the benchmarks that shows the sheet; skipped without xvfb-run.
void BM_PrintProgressSheetCpu(benchmark::State& state) {
  double percent = 0;
  for (auto _ : state) {
    const auto printed = runProbeUnderXvfb(state, QStringLiteral("glimra_progress_cpu_probe"),
                                           {QStringLiteral("20")});
    if (!printed) return;
    percent = printed->trimmed().toDouble();
  }
  state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_PrintProgressSheetCpu)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace glimra

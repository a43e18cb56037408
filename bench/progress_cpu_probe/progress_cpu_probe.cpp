// Shows the print progress sheet over a 1400 x 900 window during a long print and prints
// the process's processor time over the given number of seconds as a percentage of one core.
// The job moves as a real one does: a status poll every second, each logged, with the
// progress and the ink pass changing.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <iostream>

#include "../process_seconds.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "ui/mainwindow/print_progress_overlay.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  QTemporaryDir folder;
  glimra::UserDefaults defaults(folder.filePath("defaults.json"));
  defaults.setBool("printOverlayLogVisible", true);
  glimra::KnownPrinterStore knownPrinters(defaults);
  glimra::AppState state(glimra::AppState::Services{nullptr, &defaults, &knownPrinters});
  glimra::PrintQueue& queue = state.printQueue();
  glimra::PrintQueueJob job;
  job.id = glimra::Uuid::random();
  job.stickerCount = 12;
  job.supportsCut = true;
  job.phase = glimra::JobPhase::print;
  queue.setPrintQueue({job});
  queue.showPrintJobProgress(job.id);

  QWidget window;
  window.resize(1400, 900);
  new glimra::PrintProgressOverlay(state, &window);
  window.show();

  const char* passes[] = {"Printing Yellow...", "Printing Magenta...", "Printing Cyan...",
                          "Printing OverCoat..."};
  int poll = 0;
  QTimer polls;
  QObject::connect(&polls, &QTimer::timeout, [&] {
    ++poll;
    queue.updatePrintJob(job.id, [&](glimra::PrintQueueJob& running) {
      running.progress = 0.57 + 0.002 * poll;
      running.statusMessage = passes[(poll / 5) % 4];
    });
    queue.appendPrintJobLog(job.id, false, "Poll " + std::to_string(poll) + ": state=40 sub=3019");
  });
  polls.start(1000);

  // Settle in before measuring: the first frames build the cached layers.
  QElapsedTimer wall;
  double startCpu = 0;
  QTimer::singleShot(1000, [&] {
    startCpu = glimra::processSeconds();
    wall.start();
    QTimer::singleShot(seconds * 1000, [&] {
      const double cpu = glimra::processSeconds() - startCpu;
      std::cout << 100.0 * cpu / (static_cast<double>(wall.elapsed()) / 1000.0) << std::endl;
      app.quit();
    });
  });
  return app.exec();
}

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "app/app_delegate.h"
#include "app/app_fonts.h"
#include "app/glimra_app.h"
#include "app/single_instance.h"
#include "platform/allocator_tuning.h"
#include "platform/app_pools.h"
#include "platform/desktop_color_scheme.h"
#include "platform/termination_signals.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/kit/desktop_appearance.h"
#include "ui/kit/qt_dialogs.h"
#include "ui/kit/qt_settings_place.h"
#include "ui/mainwindow/main_window_view.h"

namespace {

// The files named on the command line, as absolute paths.
QStringList fileArguments(const QStringList& arguments) {
  QStringList files;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i].startsWith(u'-')) continue;
    files.append(QDir::current().absoluteFilePath(arguments[i]));
  }
  return files;
}

// CPU time of the whole process so far, all threads.
long long processCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Set GLIMRA_EXIT_AFTER_FIRST_PAINT to have the application print how long it took to paint
// its main window for the first time and quit: what the start-up benchmark measures.
class FirstPaintExit : public QObject {
 public:
  explicit FirstPaintExit(QElapsedTimer started) : started_(started) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(0, [elapsed = started_.elapsed(), cpu = processCpuMilliseconds()] {
        std::printf("first paint after %lld ms (cpu %lld ms)\n", static_cast<long long>(elapsed),
                    static_cast<long long>(cpu));
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QElapsedTimer started_;
  bool done_ = false;
};

// A launch that gives up on the running instance says so where the user sees it: it was
// started from a file manager or a menu, where nobody reads the error stream.
int giveUp(const QString& message, const QString& informativeText) {
  std::fprintf(stderr, "%s %s\n", qPrintable(message), qPrintable(informativeText));
  glimra::Alert alert;
  alert.message = message;
  alert.informativeText = informativeText;
  glimra::QtDialogs().runAlert(alert);
  return 1;
}

int runApplication(int argc, char** argv) {
  QElapsedTimer started;
  started.start();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Glimra"));
  QApplication::setApplicationDisplayName(QStringLiteral("Glimra"));
  QApplication::setDesktopFileName(QStringLiteral("glimra"));
  glimra::keepQtSettingsOffTheDisk();

  const QStringList files = fileArguments(QApplication::arguments());
  glimra::SingleInstance instance(
      qEnvironmentVariable("GLIMRA_INSTANCE_SOCKET", glimra::SingleInstance::socketNameForUser()));
  switch (instance.handOver(files)) {
    case glimra::SingleInstance::HandOver::delivered:
      return 0;
    case glimra::SingleInstance::HandOver::refused:
      // A second instance would write the same library as the first: this launch gives up
      // instead, and says so.
      return giveUp(QStringLiteral("Glimra is running but did not answer in time."),
                    QStringLiteral("If the files do not open, open them from its window."));
    case glimra::SingleInstance::HandOver::stillEnding:
      return giveUp(QStringLiteral("Glimra is still ending and did not close in time."),
                    QStringLiteral("Open Glimra again once it has."));
    case glimra::SingleInstance::HandOver::noInstance:
      break;
  }
  instance.listen();
  // Ended by the session or a terminal, the application keeps an unsaved layout for the next
  // start and saves the library, asking nothing, rather than losing what changed. The deadline
  // of an ending also holds while the application's objects wait for their work on the way out,
  // and after.
  glimra::TerminationSignals termination;
  termination.holdDeadlineUntilTheProcessEnds();
  // Before anything else that runs on the way out, which may wait for the library's save.
  QObject::connect(&application, &QCoreApplication::aboutToQuit, &instance,
                   &glimra::SingleInstance::stopTakingFiles);

  glimra::registerAppFonts();
  // The desktop's light or dark choice, as its settings portal tells it.
  glimra::PortalColorSchemeSource colorScheme;
  glimra::DesktopAppearance appearance(colorScheme);
  glimra::GlimraApp app;
  QObject::connect(&instance, &glimra::SingleInstance::filesReceived, &app,
                   [&app](const QStringList& handed) {
                     if (handed.isEmpty()) {
                       app.delegate().reopenMainWindow();
                     } else {
                       app.openFiles(handed);
                     }
                   });
  FirstPaintExit firstPaint(started);
  if (qEnvironmentVariableIsSet("GLIMRA_EXIT_AFTER_FIRST_PAINT")) {
    app.mainWindow().canvas()->installEventFilter(&firstPaint);
  }
  app.delegate().endOnRequest(termination);
  // Files handed over once the application has begun to end are given back to their launch,
  // which starts on its own once this process is gone, rather than taken and dropped; those
  // handed over while the quit asks wait for its answer.
  instance.takesFilesNow = [&app] { return app.delegate().takesHandedFiles(); };
  instance.holdsFilesNow = [&app] { return app.delegate().asksWhetherToQuit(); };
  QObject::connect(&app.delegate(), &glimra::AppDelegate::quitCancelled, &instance,
                   &glimra::SingleInstance::handOnHeldFiles);
  // Building the window took long enough for the desktop to answer; a slow portal is waited
  // for a moment, not more.
  colorScheme.awaitFirstAnswer(std::chrono::milliseconds(250));
  app.show();
  app.openFiles(files);
  const int code = QApplication::exec();
  // The layout and the library are saved or kept by now; what the application object still
  // waits for on its way out holds no launch up.
  instance.letGo();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  glimra::tuneAllocatorForImageWork();
  return glimra::endLeavingUnwaitedWork(runApplication(argc, argv));
}

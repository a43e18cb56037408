#include <QApplication>
#include <QImage>
#include <QString>

#include "geometry/auto_tracer.h"
#include "library/image_cache.h"

// `glimra-shared-work-exit cache|trace IMAGE` gives a process-wide worker (the image cache's
// or the tracer's) IMAGE to work on a few times over and lets the application object go at
// once, while the worker still has the work to run, as when the user quits just after a
// window asked for its images or an import began its trace. The program must end.
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const QString worker = QString::fromLocal8Bit(argv[1]);
  const QString path = QString::fromLocal8Bit(argv[2]);
  {
    QApplication application(argc, argv);
    const QImage image(path);
    // Each request starts while the one before is running; none is awaited.
    for (int i = 0; i < 4; ++i) {
      if (worker == QLatin1String("cache")) {
        glimra::ImageCache::shared().image(path);
      } else {
        glimra::AutoTracer::shared().traceContours(image, 2048, 0.01, 0.05);
      }
    }
  }
  return 0;
}

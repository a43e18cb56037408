#include <QApplication>
#include <QString>

#include "library/image_cache.h"

// `glimra-image-cache-exit IMAGE` asks the shared image cache for IMAGE a few times over and
// lets the application object go at once, while the cache's worker still has the loads to
// run, as when the user quits just after a window asked for its images. The program must end.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const QString path = QString::fromLocal8Bit(argv[1]);
  {
    QApplication application(argc, argv);
    // Each request loads the file again while the one before is running; none is awaited.
    for (int i = 0; i < 4; ++i) glimra::ImageCache::shared().image(path);
  }
  return 0;
}

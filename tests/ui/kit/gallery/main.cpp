#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "gallery/kit_gallery.h"

// Shows the kit in light and dark. With "--screenshot FILE" it saves a picture of the window
// and quits, for looking at the kit on a machine without a screen (xvfb-run).
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  glimra::KitGallery gallery;
  gallery.show();
  const QStringList arguments = QApplication::arguments();
  const qsizetype flag = arguments.indexOf("--screenshot");
  if (flag < 0) return QApplication::exec();
  if (flag + 1 >= arguments.size()) {
    std::fprintf(stderr, "usage: glimra-kit-gallery [--screenshot FILE]\n");
    return 2;
  }
  const QString file = arguments.at(flag + 1);
  // Let layouts settle and the first frames draw before the picture is taken.
  QTimer::singleShot(500, &gallery, [&] {
    const bool saved = gallery.grab().save(file);
    QApplication::exit(saved ? 0 : 1);
  });
  return QApplication::exec();
}

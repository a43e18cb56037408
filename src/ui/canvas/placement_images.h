#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <string>
#include <unordered_map>

namespace glimra {

class ImageCache;

// The sticker images the canvas shows, from the shared image cache. Painting takes what
// has arrived and never waits for or reads a file: a first request starts a load in the
// background and gives a null image until it arrives.
class PlacementImages : public QObject {
  Q_OBJECT

 public:
  explicit PlacementImages(ImageCache& cache, QObject* parent = nullptr);

  // The image of the file; null while it loads or when it cannot be read.
  QImage image(const std::string& path);
  // Looks at every file asked for again: one rewritten since its load is loaded again.
  void refresh();
  // Whether every file asked for has arrived or failed.
  bool isSettled() const;

 signals:
  void arrived();

 private:
  struct Entry {
    QString key;  // the file's state when it was asked for
    QImage image;
    bool loading = false;
  };

  QCoro::Task<void> load(std::string path, QString key);

  QPointer<ImageCache> cache_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace glimra

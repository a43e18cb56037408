#pragma once

#include <qcoro/qcorotask.h>

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTest>
#include <optional>

#include "library/image_cache.h"
#include "support/event_wait.h"
#include "support/virtual_time_runner.h"

namespace glimra::testing {

// Writes a PNG of one colour and gives its file a whole-second modification time, so a
// later rewrite can put the same time back.
inline bool writePng(const QString& path, int width, int height, QColor color,
                     const QDateTime& modified = QDateTime::fromSecsSinceEpoch(1700000000)) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  if (!image.save(path, "PNG")) return false;
  QFile file(path);
  return file.open(QIODevice::ReadWrite) &&
         file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// The cache's answer for `path`, waiting in real time for its worker.
inline std::optional<QImage> cachedImage(ImageCache& cache, const QString& path) {
  const auto outcome = start(cache.image(path));
  EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->finished; }, kEventWaitCapMs));
  return outcome->value.value_or(std::nullopt);
}

}  // namespace glimra::testing

#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <cstddef>
#include <deque>
#include <optional>

#include "model/sticker.h"

namespace glimra {

// Stores the image files of an import (fingerprint, copy or re-encoding) on the shared
// background pool, a few files ahead of the one the import is waiting for, so a folder of
// large photos uses every core and the main thread stays free. The results come back in
// the order of the files.
class StoreAhead {
 public:
  static constexpr std::size_t kLookahead = 16;

  StoreAhead(QStringList files, bool perfCut);

  // The sticker of the next file, or nothing when it could not be stored.
  QCoro::Task<std::optional<Sticker>> next();

 private:
  void refill();

  QStringList files_;
  bool perfCut_;
  qsizetype nextToStart_ = 0;
  std::deque<QCoro::Task<std::optional<Sticker>>> running_;
};

}  // namespace glimra

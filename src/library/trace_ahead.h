#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "model/cut_path.h"

namespace glimra {

// Traces the stored files of an import on the shared tracer while the import goes on
// storing the next files, so reading and re-encoding on the main thread overlap with
// decoding and tracing on the worker. Only a few traces are queued at a time, so other
// work waiting for the tracer is not held up behind a whole folder.
class TraceAhead {
 public:
  static constexpr std::size_t kLookahead = 2;

  // Starts tracing `file` once fewer than kLookahead traces are running, waiting for the
  // oldest one otherwise.
  QCoro::Task<void> start(QString file);
  // The trace of `file` when it was started here; nothing otherwise.
  QCoro::Task<std::optional<CutPath>> take(QString file);

 private:
  QCoro::Task<void> finishOldest();

  std::deque<std::pair<QString, QCoro::Task<CutPath>>> running_;
  std::map<QString, CutPath> finished_;
};

}  // namespace glimra

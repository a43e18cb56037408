#pragma once

#include <QString>
#include <QStringList>

namespace glimra::testing {

// The files of one folder this test program opens on its main thread, whoever opens them:
// Glimra's reads and Qt's own alike. open_watch.cpp defines the open call for the whole program,
// ahead of the C library's, and notes each before it opens. A file on a share that stopped
// answering holds whoever opens it: one opened on the window's thread is a window that stops
// answering, with no way out.
class OpenWatch {
 public:
  // Notes from now on, until it goes; one at a time.
  explicit OpenWatch(const QString& folder);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // The paths opened in the folder on the main thread so far, in order.
  QStringList onMainThread() const;
};

}  // namespace glimra::testing

#pragma once

#include <QObject>

namespace glimra {

class AppState;

// Whether the state's library changed since this was made: a save that lets the event loop run
// while its file is written leaves the library unsaved when it did. Main thread.
class LibraryChangeWatch {
 public:
  explicit LibraryChangeWatch(AppState& state);
  ~LibraryChangeWatch();
  LibraryChangeWatch(const LibraryChangeWatch&) = delete;
  LibraryChangeWatch& operator=(const LibraryChangeWatch&) = delete;

  bool changed() const { return changed_; }

 private:
  bool changed_ = false;
  QMetaObject::Connection connection_;
};

}  // namespace glimra

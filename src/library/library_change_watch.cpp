/*
 * Latches a flag when the state signals a change; nothing resets it.
 */
#include "library/library_change_watch.h"

#include "state/app_state.h"

namespace glimra {

LibraryChangeWatch::LibraryChangeWatch(AppState& state)
    : connection_(
          QObject::connect(&state, &AppState::libraryChanged, [this] { changed_ = true; })) {}

LibraryChangeWatch::~LibraryChangeWatch() {
  // The lambda writes through `this`, and no context object would end the connection with it.
  QObject::disconnect(connection_);
}

}  // namespace glimra

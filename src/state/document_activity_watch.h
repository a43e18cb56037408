#pragma once

#include <QObject>
#include <vector>

#include "state/app_state.h"

namespace glimra {

// Counts what touches the open document while a modal warning runs its own event loop: an
// edit, an assignment of the placements or settings, or a save. A warning that takes a change
// back restores the earlier modified flag only when nothing was seen, since a save meanwhile
// may have written the refused value.
class DocumentActivityWatch {
 public:
  explicit DocumentActivityWatch(AppState& state) {
    const auto count = [this] { ++events_; };
    connections_ = {
        QObject::connect(&state, &AppState::documentModifiedChanged, count),
        QObject::connect(&state, &AppState::placementsChanged, count),
        QObject::connect(&state, &AppState::sheetSettingsChanged, count),
        QObject::connect(&state, &AppState::lastSavedChanged, count),
        QObject::connect(&state, &AppState::documentURLChanged, count),
    };
  }
  ~DocumentActivityWatch() {
    for (const auto& connection : connections_) QObject::disconnect(connection);
  }
  DocumentActivityWatch(const DocumentActivityWatch&) = delete;
  DocumentActivityWatch& operator=(const DocumentActivityWatch&) = delete;

  bool sawActivity() const { return events_ > 0; }

 private:
  int events_ = 0;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace glimra

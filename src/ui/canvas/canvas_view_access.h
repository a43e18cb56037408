#pragma once

#include <QObject>
#include <functional>

#include "model/geometry_types.h"

namespace glimra {

class AppState;

// The canvas's view fields (zoom, pan offset, pan mode, Space held, the viewport's size and
// the first fit) and zoom commands, which the state keeps. The canvas reaches them only
// through here.
class CanvasViewAccess {
 public:
  explicit CanvasViewAccess(AppState& state) : state_(state) {}

  double zoom() const;
  void setZoom(double zoom);
  Size pan() const;
  void setPan(Size pan);
  bool isPanMode() const;
  void setPanMode(bool on);
  bool isSpaceHeld() const;
  void setSpaceHeld(bool held);
  // Pan mode or Space: a drag pans.
  bool isPanArmed() const { return isPanMode() || isSpaceHeld(); }
  void setViewSize(Size size);
  bool didFitInitialSheet() const;
  void markInitialSheetFitted();

  void fitSheet();
  void zoomToActualSize();
  void zoomToFitSelection();

  // Calls `onView` whenever the zoom or the pan offset is assigned, and `onPanArming` when
  // pan mode or Space is, for as long as `context` lives.
  void watch(QObject* context, const std::function<void()>& onView,
             const std::function<void()>& onPanArming) const;

 private:
  AppState& state_;
};

}  // namespace glimra

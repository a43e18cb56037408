#pragma once

#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "model/cut_path.h"
#include "model/geometry_types.h"

namespace glimra {

class AppState;
class CanvasInteraction;
class UndoManager;

// One entry of the path editor's context menu for the node under the pointer.
struct CutPathNodeMenuItem {
  enum class Action { toggleSmooth, deletePoint };
  Action action;
  QString title;
  QString symbol;
  bool destructive = false;
  friend bool operator==(const CutPathNodeMenuItem&, const CutPathNodeMenuItem&) = default;
};

// "Make Smooth" or "Make Corner", and "Delete Point" while the node's subpath keeps three.
std::vector<CutPathNodeMenuItem> cutPathNodeMenuItems(const CutPath& path, NodeID node);

// What presses, drags, clicks, double clicks, the menu and Escape do in the cut-path editor,
// all in sheet points. A drag on a node, a handle or the bounding box changes the path live
// without undo, always from the path as it was at the press, and ends in one "Edit Path" step;
// a drag that leaves the path as it was registers nothing and leaves the document's modified
// mark as it found it. A drag on nothing selects nodes by marquee; a click selects a node or
// inserts a point on the segment under it. The node selection is the state's.
class CutPathEditorGestures {
 public:
  struct Keys {
    bool shift = false;  // extends the selection
    bool alt = false;    // breaks the handles' symmetry
  };

  CutPathEditorGestures(AppState& state, CanvasInteraction& interaction)
      : state_(state), interaction_(interaction) {}

  // Whether a path is edited now, so that the editor takes the pointer.
  bool isActive() const;

  void pressed(Point at, double zoom, Keys keys);
  void changed(Point current, double zoom, Keys keys);
  void ended(Point end, double zoom, Keys keys, UndoManager* undoManager);
  // Forgets the press in progress, as its end does: no marquee and no drag are left; the path
  // stays as the last step left it.
  void resetGesture();
  // Toggles the node under the pointer; far from every node it leaves path editing.
  void doubleClicked(Point at, double zoom, UndoManager* undoManager);

  // The node under the pointer; returns whether it changed.
  bool hover(std::optional<Point> at, double zoom);
  const std::optional<NodeID>& hoveredNode() const { return hoveredNode_; }

  std::vector<CutPathNodeMenuItem> menuItems() const;
  void perform(CutPathNodeMenuItem::Action action, UndoManager* undoManager);

  void exitPathEditing();

 private:
  void applyDrag(Point current, double zoom);

  AppState& state_;
  CanvasInteraction& interaction_;
  std::optional<NodeID> hoveredNode_;
  // Of the press in progress.
  Point pressPoint_;
  std::set<NodeID> selectionBeforePress_;
  bool wasModified_ = false;
};

}  // namespace glimra

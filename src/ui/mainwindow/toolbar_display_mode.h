#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QToolBar>

namespace glimra {

class UserDefaults;

inline constexpr const char* toolbarShowsLabelsKey = "toolbarShowsLabels";

// The toolbar's display mode that a setting maps to, and the setting a display mode means:
// text beside the icons (or text only) means labels are shown.
Qt::ToolButtonStyle toolbarStyleFor(bool showsLabels);
bool showsLabelsFor(Qt::ToolButtonStyle style);

// The user's choice of labelled or icon-only toolbar buttons, kept in step both ways with the
// main window's toolbar: changing the setting restyles the toolbar, and choosing a mode in
// the toolbar's own menu changes the setting. Stored under "toolbarShowsLabels" (absent
// reads as false), and following that stored value when anything else writes it. One per
// process, on the main thread.
class ToolbarDisplayMode : public QObject {
  Q_OBJECT

 public:
  explicit ToolbarDisplayMode(UserDefaults& defaults, QObject* parent = nullptr);
  ~ToolbarDisplayMode() override;

  bool showsLabels() const { return showsLabels_; }
  QToolBar* toolbar() const { return toolbar_; }

  // Follows this toolbar from now on and gives it the current mode; attaching again to the
  // same toolbar changes nothing.
  void attach(QToolBar* toolbar);
  // The settings toggle: nothing happens when the value is the current one.
  void setShowsLabels(bool value);
  // A bound control's assignment: always stored, and applied to the toolbar.
  void assignShowsLabels(bool value);

 signals:
  void showsLabelsChanged(bool showsLabels);

 private:
  void publish(bool value);
  void persistAndApply();
  void toolbarDisplayModeChanged(Qt::ToolButtonStyle style);
  void applyToToolbar(bool value);
  void followStoredValue();

  UserDefaults& defaults_;
  bool showsLabels_ = false;
  QPointer<QToolBar> toolbar_;
  QMetaObject::Connection observation_;
  // Set while this object changes the toolbar or answers its change, so the two directions
  // never feed each other.
  bool isApplying_ = false;
};

}  // namespace glimra

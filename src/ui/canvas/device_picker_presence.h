#pragma once

#include <QObject>

namespace glimra {

class AppState;

// Whether the printer picker covers the canvas: always while the state asks for it; otherwise
// while no printer is connected, until the user dismissed it.
bool shouldShowDevicePicker(bool showDevicePicker, bool pickerDismissed, bool disconnected);

// The canvas's memory of the picker: dismissing it hides it until a printer has connected, so
// that the next disconnection shows it again.
class DevicePickerPresence : public QObject {
  Q_OBJECT

 public:
  explicit DevicePickerPresence(AppState& state, QObject* parent = nullptr);

  bool shouldShowDevicePicker() const;
  bool pickerDismissed() const { return pickerDismissed_; }
  // The picker's way out: the close button, Continue, Escape and its own dismissal.
  void dismiss();
  // Held, it shows in no case; let go, as the rules above say.
  void setHeld(bool held);

 signals:
  // Whether the picker should show may have changed.
  void changed();

 private:
  void printerChanged();

  AppState& state_;
  bool pickerDismissed_ = false;
  bool held_ = false;
  bool disconnected_;
};

}  // namespace glimra

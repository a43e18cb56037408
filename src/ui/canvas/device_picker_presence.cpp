/*
 * Decides whether the device picker is shown, from the state's request, the printer's connection,
 * a remembered dismissal and a hold. Each change of these inputs emits changed(), after which
 * listeners ask shouldShowDevicePicker again.
 */
#include "ui/canvas/device_picker_presence.h"

#include <variant>

#include "state/app_state.h"

namespace glimra {
namespace {

bool isDisconnected(const AppState& state) {
  return std::holds_alternative<PrinterState::Disconnected>(state.printer().value);
}

}  // namespace

bool shouldShowDevicePicker(bool showDevicePicker, bool pickerDismissed, bool disconnected) {
  if (showDevicePicker) return true;
  if (pickerDismissed) return false;
  return disconnected;
}

DevicePickerPresence::DevicePickerPresence(AppState& state, QObject* parent)
    : QObject(parent), state_(state), disconnected_(isDisconnected(state)) {
  connect(&state_, &AppState::showDevicePickerChanged, this, &DevicePickerPresence::changed);
  connect(&state_, &AppState::printerChanged, this, &DevicePickerPresence::printerChanged);
}

bool DevicePickerPresence::shouldShowDevicePicker() const {
  // A hold outranks even an explicit request, but leaves request and dismissal as they are for its
  // end.
  if (held_) return false;
  // The qualifier is needed: inside the class the plain name finds the member without parameters.
  return glimra::shouldShowDevicePicker(state_.showDevicePicker(), pickerDismissed_,
                                        isDisconnected(state_));
}

void DevicePickerPresence::dismiss() {
  // Set before the request is cleared, so a listener reacting to that change already finds the
  // dismissal.
  pickerDismissed_ = true;
  state_.setShowDevicePicker(false);
  emit changed();
}

void DevicePickerPresence::setHeld(bool held) {
  if (held_ == held) return;
  held_ = held;
  emit changed();
}

void DevicePickerPresence::printerChanged() {
  const bool disconnected = isDisconnected(state_);
  // A connection clears the dismissal: the next disconnection shows the picker again.
  if (disconnected_ && !disconnected) pickerDismissed_ = false;
  disconnected_ = disconnected;
  emit changed();
}

}  // namespace glimra

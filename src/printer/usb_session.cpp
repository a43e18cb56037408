/*
 * Starts libusb once for all current users and runs its event loop on a thread of its own.
 */
#include "printer/usb_session.h"

#include <libusb.h>

#include <mutex>

namespace glimra {

std::shared_ptr<UsbSession> UsbSession::shared() {
  // Kept weakly, so the context lives exactly as long as something uses USB.
  static std::mutex mutex;
  static std::weak_ptr<UsbSession> current;
  const std::lock_guard lock(mutex);
  if (auto session = current.lock()) return session;
  libusb_context* context = nullptr;
  if (libusb_init(&context) != LIBUSB_SUCCESS) return nullptr;
  std::shared_ptr<UsbSession> session(new UsbSession(context));
  current = session;
  return session;
}

// The thread starts here and reads stopping_ at once, so events_ must stay declared after context_
// and stopping_.
UsbSession::UsbSession(libusb_context* context)
    : context_(context), events_([this] { handleEvents(); }) {}

UsbSession::~UsbSession() {
  // Flag first, then wake the loop; the context may go only after the join.
  stopping_ = true;
  libusb_interrupt_event_handler(context_);
  events_.join();
  libusb_exit(context_);
}

void UsbSession::handleEvents() {
  while (!stopping_) {
    timeval wait{0, 200000};
    libusb_handle_events_timeout_completed(context_, &wait, nullptr);
  }
}

}  // namespace glimra

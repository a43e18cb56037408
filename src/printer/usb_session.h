#pragma once

#include <atomic>
#include <memory>
#include <thread>

struct libusb_context;

namespace glimra {

// The process's libusb context and the thread that handles its events: every asynchronous
// transfer and hot-plug callback completes on that thread. Shared by whoever uses USB and
// ended when the last user lets it go.
class UsbSession {
 public:
  // Nothing when libusb cannot start (no USB support on this system).
  static std::shared_ptr<UsbSession> shared();

  UsbSession(const UsbSession&) = delete;
  UsbSession& operator=(const UsbSession&) = delete;
  ~UsbSession();

  libusb_context* context() const { return context_; }

 private:
  explicit UsbSession(libusb_context* context);
  void handleEvents();

  libusb_context* context_;
  std::atomic<bool> stopping_{false};
  std::thread events_;
};

}  // namespace glimra

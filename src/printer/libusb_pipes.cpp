/*
 * Opens the printer's USB device, claims its two interfaces and runs blocking bulk transfers over
 * them. The four read and write methods all go through transfer(), which submits an asynchronous
 * request and sleeps until the completion callback wakes it. One mutex guards the abort flag and
 * the set of running transfers, so another thread can cancel them. What open() claims or detaches
 * is recorded as it happens, and the destructor undoes exactly that.
 */
#include "printer/libusb_pipes.h"

#include <libusb.h>

#include <condition_variable>
#include <sstream>

#include "printer/print_transport_error.h"

namespace glimra {
namespace {

// The top bit of a USB endpoint address gives the direction: 0x06 and 0x86 are endpoint 6 towards
// the device and towards the host.
constexpr unsigned char kJsonOut = 0x06;
constexpr unsigned char kJsonIn = 0x86;
constexpr unsigned char kDataOut = 0x04;
constexpr unsigned char kDataIn = 0x84;

std::string hexAddress(unsigned char address) {
  std::ostringstream out;
  out << std::hex << static_cast<int>(address);
  return out.str();
}

// The pointer must stay declared before the count: members are initialised in that order, and the
// call that sets the count also fills the pointer. On failure the count is negative, so a loop
// over the list does not run.
struct DeviceList {
  libusb_device** devices = nullptr;
  ssize_t count = 0;
  explicit DeviceList(libusb_context* context) : count(libusb_get_device_list(context, &devices)) {}
  ~DeviceList() {
    // The 1 also drops the list's reference to each device. An opened handle holds its own
    // reference, so the chosen printer outlives the list.
    if (devices != nullptr) libusb_free_device_list(devices, 1);
  }
};

// Empty when the device has no serial number or it cannot be read, so such a device does not match
// a requested serial.
std::string serialOf(libusb_device_handle* handle, const libusb_device_descriptor& descriptor) {
  if (descriptor.iSerialNumber == 0) return {};
  unsigned char text[256] = {};
  const int length =
      libusb_get_string_descriptor_ascii(handle, descriptor.iSerialNumber, text, sizeof text);
  if (length <= 0) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

// Searches every alternate setting of the interface in the active configuration. The loops end
// through the flag instead of returning, so the descriptor is freed on the single way out.
bool hasEndpoint(libusb_device* device, int interfaceNumber, unsigned char address) {
  libusb_config_descriptor* config = nullptr;
  if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS) return false;
  bool found = false;
  for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
    const libusb_interface& interface = config->interface[i];
    for (int a = 0; a < interface.num_altsetting && !found; ++a) {
      const libusb_interface_descriptor& setting = interface.altsetting[a];
      if (setting.bInterfaceNumber != interfaceNumber) continue;
      for (int e = 0; e < setting.bNumEndpoints; ++e) {
        if (setting.endpoint[e].bEndpointAddress == address) found = true;
      }
    }
  }
  libusb_free_config_descriptor(config);
  return found;
}

// Lives on the stack of transfer(), which must not return after a successful submit until the
// callback has set the flag.
struct TransferState {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
};

void LIBUSB_CALL onTransferDone(libusb_transfer* transfer) {
  auto* state = static_cast<TransferState*>(transfer->user_data);
  const std::lock_guard lock(state->mutex);
  // Flag and notification both happen under the lock, so the waiting thread cannot wake, return
  // and destroy the condition variable while it is still being notified.
  state->finished = true;
  state->done.notify_all();
}

std::string describe(libusb_transfer_status status) {
  switch (status) {
    case LIBUSB_TRANSFER_TIMED_OUT:
      return "USB transfer timed out";
    case LIBUSB_TRANSFER_CANCELLED:
      return "USB transfer aborted";
    case LIBUSB_TRANSFER_STALL:
      return "USB endpoint stalled";
    case LIBUSB_TRANSFER_NO_DEVICE:
      return "USB device disconnected";
    case LIBUSB_TRANSFER_OVERFLOW:
      return "USB transfer overflowed";
    default:
      return "USB transfer failed";
  }
}

}  // namespace

// Takes the first device with the right vendor and product IDs whose serial matches, or simply the
// first when no serial is given.
std::unique_ptr<LibusbPipes> LibusbPipes::open(const std::string& serial) {
  auto session = UsbSession::shared();
  if (!session) throw PrintTransportError::deviceNotFound();
  const DeviceList list(session->context());
  libusb_device_handle* handle = nullptr;
  for (ssize_t i = 0; i < list.count && handle == nullptr; ++i) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(list.devices[i], &descriptor) != LIBUSB_SUCCESS) continue;
    if (descriptor.idVendor != kVendorID || descriptor.idProduct != kProductID) continue;
    libusb_device_handle* candidate = nullptr;
    const int opened = libusb_open(list.devices[i], &candidate);
    if (opened != LIBUSB_SUCCESS) {
      // Without a requested serial the open error is the answer. With one, the device's serial
      // cannot be read, so the search goes on and may end in deviceNotFound.
      if (serial.empty())
        throw PrintTransportError::openFailed(std::string("USB device: ") +
                                              libusb_strerror(opened));
      continue;
    }
    if (serial.empty() || serialOf(candidate, descriptor) == serial) {
      handle = candidate;
    } else {
      libusb_close(candidate);
    }
  }
  if (handle == nullptr) throw PrintTransportError::deviceNotFound();

  // Owned from here: a failure below releases what was opened so far.
  std::unique_ptr<LibusbPipes> pipes(new LibusbPipes(std::move(session), handle));
  libusb_device* device = libusb_get_device(handle);
  for (const int number : {2, 3}) {
    // A kernel driver bound to the interface would make the claim fail, so it is detached first.
    // Only interfaces detached here are recorded, and only those get their driver back.
    if (libusb_kernel_driver_active(handle, number) == 1 &&
        libusb_detach_kernel_driver(handle, number) == 0) {
      pipes->detached_.insert(number);
    }
    const int claimed = libusb_claim_interface(handle, number);
    if (claimed == LIBUSB_ERROR_NOT_FOUND) {
      throw PrintTransportError::openFailed("Interface " + std::to_string(number) + " not found");
    }
    if (claimed != LIBUSB_SUCCESS) {
      throw PrintTransportError::openFailed("Interface " + std::to_string(number) + ": " +
                                            libusb_strerror(claimed));
    }
    // Recorded after the claim succeeds, so if interface 3 fails, the destructor releases
    // interface 2 alone.
    pipes->claimed_.insert(number);
  }
  for (const auto& [interface, address] :
       {std::pair{2, kJsonOut}, {2, kJsonIn}, {3, kDataOut}, {3, kDataIn}}) {
    if (!hasEndpoint(device, interface, address)) {
      throw PrintTransportError::openFailed("Endpoint 0x" + hexAddress(address) + ": not found");
    }
    libusb_clear_halt(handle,
                      address);  // a stale stall from an earlier session; failure is harmless
  }
  return pipes;
}

LibusbPipes::LibusbPipes(std::shared_ptr<UsbSession> session, libusb_device_handle* handle)
    : session_(std::move(session)), handle_(handle) {}

// The order matters: interfaces are released before the kernel driver is attached again, since it
// cannot bind to a claimed one, and the handle is closed last. The session is a member, so it is
// let go only after this body has run.
LibusbPipes::~LibusbPipes() {
  abortAll();
  for (const int number : claimed_) libusb_release_interface(handle_, number);
  for (const int number : detached_) libusb_attach_kernel_driver(handle_, number);
  libusb_close(handle_);
}

void LibusbPipes::writeJson(const QByteArray& bytes, Timeout timeout) {
  transfer(kJsonOut, bytes, static_cast<int>(bytes.size()), timeout);
}

// The buffer is sized to the maximum, and transfer() cuts it to what arrived.
QByteArray LibusbPipes::readJson(int maxBytes, Timeout timeout) {
  return transfer(kJsonIn, QByteArray(maxBytes, '\0'), maxBytes, timeout);
}

void LibusbPipes::writeData(const QByteArray& bytes, Timeout timeout) {
  transfer(kDataOut, bytes, static_cast<int>(bytes.size()), timeout);
}

QByteArray LibusbPipes::readData(int maxBytes, Timeout timeout) {
  return transfer(kDataIn, QByteArray(maxBytes, '\0'), maxBytes, timeout);
}

// Cancelling is only a request; each transfer() still waits for its callback and then throws. The
// flag is never cleared, so later transfers on this object are refused.
void LibusbPipes::abortAll() {
  const std::lock_guard lock(mutex_);
  aborted_ = true;
  for (libusb_transfer* transfer : inFlight_) libusb_cancel_transfer(transfer);
}

// The buffer is taken by value so its memory stays put while libusb works on it. libusb counts the
// timeout in milliseconds and takes 0 as no limit.
QByteArray LibusbPipes::transfer(unsigned char endpoint, QByteArray buffer, int length,
                                 Timeout timeout) {
  const std::unique_ptr<libusb_transfer, decltype(&libusb_free_transfer)> transfer(
      libusb_alloc_transfer(0), &libusb_free_transfer);
  if (!transfer) throw UsbTransferError("USB transfer failed: out of memory");
  TransferState state;
  libusb_fill_bulk_transfer(transfer.get(), handle_, endpoint,
                            reinterpret_cast<unsigned char*>(buffer.data()), length,
                            &onTransferDone, &state, static_cast<unsigned int>(timeout.count()));
  {
    // The check, the submit and the insert share one lock. An abort therefore either comes first
    // and stops the submit, or comes later and finds the transfer in the set.
    const std::lock_guard lock(mutex_);
    if (aborted_) throw UsbTransferError("USB transfer aborted");
    const int submitted = libusb_submit_transfer(transfer.get());
    if (submitted != LIBUSB_SUCCESS)
      throw UsbTransferError(std::string("USB transfer failed: ") + libusb_strerror(submitted));
    inFlight_.insert(transfer.get());
  }
  {
    // The predicate covers a callback that ran before this wait began. The pipe mutex is not held
    // here, or abortAll() could not get in to cancel.
    std::unique_lock lock(state.mutex);
    state.done.wait(lock, [&] { return state.finished; });
  }
  {
    // The entry must go before the transfer is freed on return, or abortAll() could cancel a
    // dangling pointer.
    const std::lock_guard lock(mutex_);
    inFlight_.erase(transfer.get());
  }
  if (transfer->status != LIBUSB_TRANSFER_COMPLETED)
    throw UsbTransferError(describe(transfer->status));
  // A read that asked for 512 bytes and got 40 returns 40, without the zero padding.
  buffer.truncate(transfer->actual_length);
  return buffer;
}

}  // namespace glimra

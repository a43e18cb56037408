/*
 * Carries commands and file data to a printer over one Bluetooth LE link. open() waits for the
 * radio, finds the peripheral, connects, discovers the characteristics and enables notifications.
 * After that sendCommand() and uploadData() share the link by taking turns. Each step arms a wait
 * slot, makes a request of the port and suspends until a listener callback, a timer or a failure
 * completes the slot. Generations and tokens tell a current wait from an earlier one, so late
 * timers do nothing.
 */
#include "printer/revodu_ble_transport.h"

#include <algorithm>
#include <array>

#include "platform/line_logger.h"
#include "platform/utf8_text.h"
#include "printer/ble_frame.h"
#include "printer/command_envelope.h"
#include "printer/print_transport_error.h"
#include "printer/reply_json.h"
#include "printer/revodu_ble_scanner.h"
#include "printer/scoped_timer.h"

namespace glimra {
namespace {

const std::string kTag = "[Glimra BLE] ";
// Bytes of each data write that are not file data: the frame around the payload and the
// job id that leads it.
constexpr int kDataWriteOverhead = kBLEFrameOverhead + 4;
constexpr qsizetype kMaxParts = 0xFFFF;  // the frame's part fields are 16 bits wide

std::string unavailableText(BLEAdapterState state) {
  return "Bluetooth unavailable (state " + std::to_string(static_cast<int>(state)) + ")";
}

std::string tooLargeText(const char* what, qsizetype length, int max) {
  return std::string("BLE ") + what + " too large (" + std::to_string(length) + " bytes, max " +
         std::to_string(max) + ")";
}

std::string propertiesText(unsigned properties) {
  static constexpr std::array<std::pair<unsigned, const char*>, 8> kNames{{
      {BLEProperty::broadcast, "broadcast"},
      {BLEProperty::read, "read"},
      {BLEProperty::writeWithoutResponse, "writeWithoutResponse"},
      {BLEProperty::write, "write"},
      {BLEProperty::notify, "notify"},
      {BLEProperty::indicate, "indicate"},
      {BLEProperty::authenticatedSignedWrites, "authenticatedSignedWrites"},
      {BLEProperty::extendedProperties, "extendedProperties"},
  }};
  // Names follow the table's order, so read and notify together give "read,notify". Bits outside
  // the table are left out, and if nothing else is set the text is "none".
  std::string text;
  for (const auto& [bit, name] : kNames) {
    if ((properties & bit) == 0) continue;
    if (!text.empty()) text += ",";
    text += name;
  }
  return text.empty() ? "none" : text;
}

std::optional<std::string> utf8Text(const QByteArray& bytes) {
  const auto text = strictUtf8Text(bytes);
  if (!text) return std::nullopt;
  return text->toStdString();
}

std::string orNil(const std::optional<std::string>& text) {
  return text.value_or("nil");
}

}  // namespace

// Has to be owned by a shared_ptr, as open() arranges with make_shared: the timers reach the
// transport through weak_from_this(), which is empty for an object without such an owner.
RevOduBLETransport::RevOduBLETransport(Key, BLEBackend& backend, Clock& clock,
                                       std::optional<std::string> idFilter)
    : backend_(backend),
      clock_(clock),
      idFilter_(std::move(idFilter)),
      port_(backend.makePeripheralPort(*this)) {}

RevOduBLETransport::~RevOduBLETransport() = default;

QCoro::Task<std::shared_ptr<RevOduBLETransport>> RevOduBLETransport::open(
    std::optional<std::string> idFilter, BLEBackend& backend, Clock& clock) {
  const auto transport = std::make_shared<RevOduBLETransport>(Key{}, backend, clock, idFilter);
  co_await transport->waitForPoweredOn();

  // A known address skips the scan. When the filter is not an address, or the port cannot retrieve
  // it, the scan below looks for a printer with that id instead.
  if (idFilter && isBluetoothAddress(*idFilter) && transport->port_->retrieve(*idFilter)) {
    transport->hasPeripheral_ = true;
    co_await transport->connect();
    co_return transport;
  }

  const std::vector<Device> devices = co_await transport->scan();
  const auto chosen = std::find_if(devices.begin(), devices.end(), [&](const Device& device) {
    // Without a filter the first printer in name order is taken.
    return !idFilter || device.id == *idFilter;
  });
  if (chosen == devices.end() || !isBluetoothAddress(chosen->id) ||
      !transport->port_->retrieve(chosen->id)) {
    throw PrintTransportError::deviceNotFound();
  }
  // From here on write() accepts frames, close() cancels the connection, and a radio that goes off
  // counts as a lost link.
  transport->hasPeripheral_ = true;
  co_await transport->connect();
  co_return transport;
}

QCoro::Task<void> RevOduBLETransport::openStep(OpenSlot slot, std::function<void()> request,
                                               std::string limitText) {
  // The slot is armed before the request, because the port may answer while request() is still
  // running and that answer would find nobody waiting.
  auto wait = (this->*slot).arm();
  const std::uint64_t generation = (this->*slot).generation();
  request();
  const ScopedTimer limit(clock_, clock_.schedule(kOpenStepLimit, [weak = weak_from_this(), slot,
                                                                   generation, limitText] {
    const auto self = weak.lock();
    if (!self) return;
    WaitSlot<Done>& pending = self.get()->*slot;
    // The same slot can serve a later step, as both notify requests do. The generation keeps the
    // timer of the first from failing the wait of the second.
    if (!pending.isArmed() || pending.generation() != generation) return;
    logLine(kTag + limitText);
    pending.fail(PrintTransportError::openFailed(limitText));
  }));
  co_await wait;
}

QCoro::Task<void> RevOduBLETransport::waitForPoweredOn() {
  const BLEAdapterState state = port_->adapterState();
  if (state == BLEAdapterState::poweredOn) co_return;
  if (state != BLEAdapterState::unknown && state != BLEAdapterState::resetting) {
    throw PrintTransportError::openFailed(unavailableText(state));
  }
  // Nothing is requested here: adapterStateChanged() completes the slot when the radio comes on,
  // or fails it when the radio turns out to be off or missing.
  co_await openStep(
      &RevOduBLETransport::centralContinuation_, [] {}, "Bluetooth did not turn on in time");
}

QCoro::Task<std::vector<RevOduBLETransport::Device>> RevOduBLETransport::scan() {
  // The link needs only the printer's address, so this scan asks no serial numbers: each
  // lookup would open a link of its own, which could scan again.
  RevOduBLEScanner scanner(backend_, clock_, RevOduBLESerialCache::shared(), {});
  co_return co_await scanner.scan(kScanTimeout, kOpenStepLimit);
}

QCoro::Task<void> RevOduBLETransport::connect() {
  co_await openStep(
      &RevOduBLETransport::connectContinuation_, [this] { port_->connect(); },
      "BLE connect timed out");
  // Read after the link is up, since the usable write size is settled per connection.
  maxWriteLength_ = std::min(port_->maxWriteLength(), kMaxWriteLength);
  logLine(kTag + "connected maxWriteLength=" + std::to_string(maxWriteLength_));

  // One wait and one time limit cover both halves of discovery: serviceDiscovered() asks for the
  // characteristics, and characteristicsDiscovered() completes the slot.
  co_await openStep(
      &RevOduBLETransport::discoveryContinuation_, [this] { port_->discoverService(); },
      "BLE discovery timed out");

  // Has a value here, because discovery succeeds only with both the write and the notify
  // characteristic. The two enable requests run one after the other, as they share a single slot.
  co_await enableNotify(*notifyCharacteristic_);
  if (secondaryNotifyCharacteristic_) {
    co_await enableNotify(*secondaryNotifyCharacteristic_);
  } else {
    logLine(kTag + "FF03 notify characteristic not found");
  }
}

QCoro::Task<void> RevOduBLETransport::enableNotify(std::string uuid) {
  co_await openStep(
      &RevOduBLETransport::notifyContinuation_,
      [this, uuid] {
        logLine(kTag + "enabling notify uuid=" + uuid);
        port_->enableNotify(uuid);
      },
      "BLE notify enable timed out uuid=" + uuid);
}

QCoro::Task<json::Value> RevOduBLETransport::sendCommand(std::string method, json::Value params,
                                                         std::optional<json::Value> extra) {
  // Held until the reply is in, so neither another command nor a data part can come between a
  // command and its answer.
  const auto turn = co_await turns_.acquire();
  const int id = newCommandID();
  std::string text;
  try {
    text = commandEnvelope(id, method, params, extra).dump();
  } catch (const json::Value::exception&) {
    throw PrintTransportError::sendFailed("JSON encode failed");
  }
  const QByteArray body = QByteArray::fromStdString(text);
  // A command is sent as part 1 of 1 and is not split, which is why the whole frame has to fit one
  // write.
  const QByteArray frame =
      makeBLEFrame(body, BLEFrameType::command(), static_cast<std::uint32_t>(id), 1, 1, false);
  if (frame.size() > maxWriteLength_) {
    throw PrintTransportError::sendFailed(tooLargeText("command", frame.size(), maxWriteLength_));
  }
  logLine(kTag + "-> id=" + std::to_string(id) + " method=" + method +
          " bytes=" + std::to_string(frame.size()));
  logLine(kTag + "-> json " + text);

  const QByteArray reply = co_await exchange(frame, id);
  const auto replyText = utf8Text(reply);
  logLine(kTag + "<- id=" + std::to_string(id) + " method=" + method +
          " bytes=" + std::to_string(reply.size()));
  if (replyText) logLine(kTag + "<- json " + *replyText);

  std::optional<json::Value> object = parseReplyJSON(reply);
  if (!object || !object->is_object()) {
    throw PrintTransportError::badResponse(replyText.value_or("<binary>"));
  }
  co_return std::move(*object);
}

QCoro::Task<QByteArray> RevOduBLETransport::exchange(QByteArray frame, std::int64_t responseID) {
  assembler_.beginCommand(responseID);
  // Marks this exchange as the current one. Assembler, token and slot are all set up before the
  // write, since the reply can arrive before the write is confirmed.
  const std::int64_t generation = ++responseToken_;
  auto reply = responseContinuation_.arm();
  // The reply's time runs from here, so the write's own time counts against it.
  const ScopedTimer timeout(clock_,
                            clock_.schedule(kCommandTimeout, [weak = weak_from_this(), generation] {
                              if (const auto self = weak.lock()) self->responseTimedOut(generation);
                            }));
  // The error is kept and not thrown on, so a reply that has already arrived can still be returned
  // below.
  std::exception_ptr writeError;
  try {
    co_await write(std::move(frame));
  } catch (...) {
    writeError = std::current_exception();
  }
  // A reply that came in before the write failed still counts. Without the write no reply
  // can come, so the pending id goes, even when a receive error already ended the wait;
  // parts collected so far stay until the next command.
  if (writeError && responseToken_ == generation) {
    if (responseContinuation_.isArmed()) responseContinuation_.failWith(writeError);
    assembler_.writeFailed();
  }
  co_return co_await reply;
}

void RevOduBLETransport::responseTimedOut(std::int64_t generation) {
  // An earlier command's timer, or one whose reply has come, must not touch the present wait.
  if (responseToken_ != generation || !responseContinuation_.isArmed()) return;
  const std::int64_t id = assembler_.pendingID().value_or(0);
  std::string line = kTag + "timeout waiting for id=" + std::to_string(id);
  if (const auto partial = partialFrameDescription(assembler_.buffer())) line += " " + *partial;
  logLine(line);

  // The bytes received so far may be enough to rebuild the reply, in which case the command
  // succeeds in spite of the timeout.
  if (const auto repaired = repairPartialResponse(assembler_.buffer(), id)) {
    logLine(kTag + "repaired partial response id=" + std::to_string(id) +
            " bytes=" + std::to_string(repaired->size()));
    // The assembler is emptied before the caller goes on, so the next command does not start with
    // this reply's bytes.
    assembler_.abandon();
    assembler_.clearBuffer();
    responseContinuation_.resume(*repaired);
    return;
  }
  assembler_.abandon();
  // The write itself may still be unconfirmed, so its wait ends as well. The new token turns that
  // write's own timer into a no-op.
  writeContinuation_.fail(PrintTransportError::timeout());
  ++writeToken_;
  responseContinuation_.fail(PrintTransportError::timeout());
}

QCoro::Task<void> RevOduBLETransport::write(QByteArray frame) {
  // All checks come before the slot is armed, so a refused frame leaves no wait behind.
  if (isClosed_) throw PrintTransportError::sendFailed("BLE transport closed");
  if (frame.size() > maxWriteLength_) {
    throw PrintTransportError::sendFailed(tooLargeText("packet", frame.size(), maxWriteLength_));
  }
  if (!hasPeripheral_ || !writeCharacteristic_) {
    throw PrintTransportError::openFailed("BLE write characteristic unavailable");
  }
  const std::int64_t token = ++writeToken_;
  // Armed before the port is called, because the confirmation may come from within that call.
  auto confirmed = writeContinuation_.arm();
  port_->write(frame);
  const ScopedTimer timeout(clock_,
                            clock_.schedule(kWriteTimeout, [weak = weak_from_this(), token] {
                              if (const auto self = weak.lock()) self->writeTimedOut(token);
                            }));
  co_await confirmed;
}

void RevOduBLETransport::writeTimedOut(std::int64_t token) {
  if (writeToken_ != token || !writeContinuation_.isArmed()) return;
  logLine(kTag + "timeout waiting for write response");
  writeContinuation_.fail(PrintTransportError::timeout());
}

QCoro::Task<void> RevOduBLETransport::uploadData(QByteArray data, std::uint32_t jobID,
                                                 UploadProgress progress) {
  const qsizetype size = data.size();
  // Empty data sends no part and makes no progress call.
  if (size == 0) co_return;
  const int chunk = maxWriteLength_ - kDataWriteOverhead;
  if (chunk <= 0) {
    throw PrintTransportError::sendFailed("BLE write size too small (" +
                                          std::to_string(maxWriteLength_) + ")");
  }
  // Rounds up: with 100 bytes a part, 250 bytes give (250 + 99) / 100 = 3 parts, covering 0 to
  // 100, 100 to 200 and 200 to 250.
  const qsizetype total = (size + chunk - 1) / chunk;
  if (total > kMaxParts) {
    throw PrintTransportError::sendFailed("BLE file too large (" + std::to_string(total) +
                                          " parts, max " + std::to_string(kMaxParts) + ")");
  }
  const auto parts = static_cast<std::uint16_t>(total);
  // The job id goes out lowest byte first: 0x01020304 becomes 04 03 02 01. It is repeated at the
  // head of each part.
  const char jobIDBytes[4] = {static_cast<char>(jobID & 0xFF), static_cast<char>(jobID >> 8 & 0xFF),
                              static_cast<char>(jobID >> 16 & 0xFF),
                              static_cast<char>(jobID >> 24 & 0xFF)};
  QByteArray payload;
  payload.reserve(4 + chunk);
  for (std::uint16_t part = 1; part <= parts; ++part) {
    const qsizetype begin = qsizetype{part - 1} * chunk;
    const qsizetype end = std::min(begin + chunk, size);
    payload.clear();
    payload.append(jobIDBytes, 4);
    payload.append(data.constData() + begin, end - begin);
    QByteArray frame = makeBLEFrame(payload, BLEFrameType::data(), part, parts, part, true);
    // Logs parts 1, 101, 201 and so on, and the last one.
    if (part == 1 || (part - 1) % 100 == 0 || part == parts) {
      logLine(kTag + "upload chunk " + std::to_string(part) + "/" + std::to_string(parts) +
              " packetBytes=" + std::to_string(frame.size()));
    }
    {
      // The turn covers one part only and ends with this block. Commands can therefore slip in
      // between parts, and a progress handler that sends one does not wait for a turn held by its
      // own upload.
      const auto turn = co_await turns_.acquire();
      co_await write(std::move(frame));
    }
    // Progress counts confirmed bytes: for 250 bytes in parts of 100 it is 0.4, 0.8 and 1.0.
    co_await progress(static_cast<double>(end) / static_cast<double>(size));
  }
}

void RevOduBLETransport::close() {
  // Set first, so the disconnect that follows from cancelling is ignored by disconnected() and
  // onDisconnect is not called for a close the owner asked for.
  isClosed_ = true;
  failPendingWaits(PrintTransportError::sendFailed("BLE transport closed"));
  if (hasPeripheral_) port_->cancelConnection();
}

void RevOduBLETransport::failPendingWaits(const PrintTransportError& error) {
  centralContinuation_.fail(error);
  connectContinuation_.fail(error);
  discoveryContinuation_.fail(error);
  notifyContinuation_.fail(error);
  writeContinuation_.fail(error);
  // Outdates the timer of the write that was just failed.
  ++writeToken_;
  responseContinuation_.fail(error);
  assembler_.abandon();
}

void RevOduBLETransport::linkLost() {
  if (!onDisconnect) return;
  // Queued, so the handler runs from the event loop and not inside a port callback, where it might
  // drop the transport. By then the transport may be gone or the handler cleared, so both are
  // checked again.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (self && self->onDisconnect) self->onDisconnect();
      },
      Qt::QueuedConnection);
}

void RevOduBLETransport::adapterStateChanged(BLEAdapterState state) {
  if (state == BLEAdapterState::poweredOn) {
    centralContinuation_.resume({});
    return;
  }
  // Passing states leave the waits armed; their own timers still bound them.
  if (state == BLEAdapterState::unknown || state == BLEAdapterState::resetting) return;
  failPendingWaits(PrintTransportError::openFailed(unavailableText(state)));
  // Waits fail in any case, but the owner hears of a lost link only if a peripheral was chosen and
  // close() was not called.
  if (hasPeripheral_ && !isClosed_) linkLost();
}

void RevOduBLETransport::connected() {
  connectContinuation_.resume({});
}

void RevOduBLETransport::connectFailed(Error error) {
  connectContinuation_.fail(PrintTransportError::openFailed(error.value_or("BLE connect failed")));
}

void RevOduBLETransport::disconnected(Error error) {
  if (isClosed_) return;
  failPendingWaits(PrintTransportError::receiveFailed(error.value_or("BLE disconnected")));
  linkLost();
}

void RevOduBLETransport::serviceDiscovered(Error error, bool found) {
  // An answer that comes after the step timed out must not start characteristic discovery with
  // nobody waiting.
  if (!discoveryContinuation_.isArmed()) return;
  if (error) {
    discoveryContinuation_.fail(PrintTransportError::openFailed(*error));
  } else if (found) {
    port_->discoverCharacteristics();
  } else {
    discoveryContinuation_.fail(PrintTransportError::openFailed("BLE service FF00 not found"));
  }
}

void RevOduBLETransport::characteristicsDiscovered(
    Error error, std::vector<BLECharacteristicInfo> characteristics) {
  if (error) {
    discoveryContinuation_.fail(PrintTransportError::openFailed(*error));
    return;
  }
  for (const BLECharacteristicInfo& characteristic : characteristics) {
    logLine(kTag + "characteristic uuid=" + characteristic.uuid +
            " properties=" + propertiesText(characteristic.properties));
    if (characteristic.uuid == BLEPeripheralPort::kWriteUUID) {
      writeCharacteristic_ = characteristic.uuid;
    } else if (characteristic.uuid == BLEPeripheralPort::kNotifyUUID) {
      notifyCharacteristic_ = characteristic.uuid;
    } else if (characteristic.uuid == BLEPeripheralPort::kSecondaryNotifyUUID) {
      secondaryNotifyCharacteristic_ = characteristic.uuid;
    }
  }
  logLine(kTag + "discovered write=" + orNil(writeCharacteristic_) +
          " notify=" + orNil(notifyCharacteristic_) +
          " secondaryNotify=" + orNil(secondaryNotifyCharacteristic_));
  // Write and notify are both required, while the secondary notify characteristic may be missing;
  // connect() then only logs that.
  if (writeCharacteristic_ && notifyCharacteristic_) {
    discoveryContinuation_.resume({});
  } else {
    discoveryContinuation_.fail(PrintTransportError::openFailed("BLE characteristics not found"));
  }
}

void RevOduBLETransport::notifyStateChanged(const std::string& uuid, Error error,
                                            bool isNotifying) {
  if (error) {
    logLine(kTag + "notify enable failed uuid=" + uuid + " error=" + *error);
    notifyContinuation_.fail(PrintTransportError::openFailed(*error));
    return;
  }
  logLine(kTag + "notify enabled uuid=" + uuid +
          " isNotifying=" + (isNotifying ? "true" : "false"));
  // Success is judged by the absence of an error; isNotifying is only logged.
  notifyContinuation_.resume({});
}

void RevOduBLETransport::valueWritten(Error error) {
  if (error) {
    writeContinuation_.fail(PrintTransportError::sendFailed(*error));
  } else {
    writeContinuation_.resume({});
  }
}

void RevOduBLETransport::valueUpdated(const std::string& uuid, const QByteArray& value,
                                      Error error) {
  if (error) {
    responseContinuation_.fail(PrintTransportError::receiveFailed(*error));
    return;
  }
  // Values from any notifying characteristic go to the one assembler, together with whether a
  // command is waiting. The wait goes on until it returns a body, so a reply may take several
  // notifications.
  if (auto body = assembler_.receive(value, uuid, responseContinuation_.isArmed())) {
    responseContinuation_.resume(std::move(*body));
  }
}

}  // namespace glimra

/*
 * Frames commands and file chunks for the printer's USB pipes and interprets what comes back.
 * Outgoing packets start with a text line ended by LF. Incoming bytes become a JSON object whose
 * id can be read separately, or are judged as a chunk acknowledgement. Bad replies and refused
 * chunks throw PrintTransportError, while an unusable id just gives nothing.
 */
#include "printer/usb_packets.h"

#include <QString>
#include <cmath>

#include "platform/utf8_text.h"
#include "printer/print_transport_error.h"
#include "printer/reply_json.h"

namespace glimra {

QByteArray usbCommandPacket(const json::Value& command) {
  std::string text;
  try {
    text = command.dump();  // the map-backed value writes its keys sorted
  } catch (const json::Value::exception&) {
    throw PrintTransportError::sendFailed("JSON encode failed");
  }
  return QByteArray("cmd json\n") + QByteArray::fromStdString(text);
}

QByteArray usbDataPacket(std::uint32_t jobID, const QByteArray& chunk) {
  // The 4 counts the job ID: a 4071-byte chunk gives EXTLEN=4075, a 21-byte header line and 4096
  // bytes in all.
  QByteArray packet = "cmd data EXTLEN=" + QByteArray::number(chunk.size() + 4) + "\n";
  // Lowest byte first: 0x01020304 goes out as 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8)
    packet.append(static_cast<char>((jobID >> shift) & 0xFF));
  packet.append(chunk);
  return packet;
}

json::Value parseUsbReply(const QByteArray& bytes) {
  const qsizetype brace = bytes.indexOf('{');
  if (brace < 0) throw PrintTransportError::badResponse("No JSON object in response");
  const QByteArray text = bytes.mid(brace);
  std::optional<json::Value> reply = parseReplyJSON(text);
  if (!reply || !reply->is_object()) {
    const auto readable = strictUtf8Text(text);
    throw PrintTransportError::badResponse(readable ? readable->toStdString() : "<binary>");
  }
  return std::move(*reply);
}

std::optional<std::int64_t> usbReplyID(const json::Value& reply) {
  const auto id = reply.find("id");
  if (id == reply.end()) return std::nullopt;
  if (id->is_number_integer()) return id->get<std::int64_t>();
  if (id->is_number_float()) {
    const double value = id->get<double>();
    // The bound stays below the 64-bit limit, so the cast is defined; it drops the fraction, 7.9
    // giving 7.
    if (!std::isfinite(value) || std::abs(value) > 9.0e18) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (!id->is_string()) return std::nullopt;
  const std::string& text = id->get_ref<const std::string&>();
  std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  // A lone sign has no digits, and 18 digits always fit 64 bits, so stoll cannot overflow.
  if (i == text.size() || text.size() - i > 18) return std::nullopt;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
  }
  const std::int64_t magnitude = std::stoll(text.substr(i));
  return text[0] == '-' ? -magnitude : magnitude;
}

void checkUsbChunkAck(const QByteArray& ack) {
  const QString text = strictUtf8Text(ack).value_or(QString());
  const std::string quoted = text.trimmed().toStdString();
  // Tested first, so an error event is refused even if it also contains "OK".
  if (text.contains(QLatin1String("rpt_err"), Qt::CaseInsensitive)) {
    throw PrintTransportError::chunkNack("device error event: " + quoted);
  }
  const bool ok = text.contains(QLatin1String("OK"), Qt::CaseInsensitive);
  if (text.contains(QLatin1String("ER"), Qt::CaseInsensitive) && !ok)
    throw PrintTransportError::chunkNack(quoted);
  if (!ok) throw PrintTransportError::chunkNack("missing OK ack: " + quoted);
}

}  // namespace glimra

/*
 * Turns each kind of link failure into one finished sentence at construction, so that what() needs
 * no later work. The named factories are the way in, since the constructor is private: they fix
 * the kind, and the constructor has describe word the sentence while the bare detail is kept for
 * text().
 */
#include "printer/print_transport_error.h"

namespace glimra {
namespace {

std::string describe(PrintTransportError::Kind kind, const std::string& text) {
  using Kind = PrintTransportError::Kind;
  // The switch has no default; a value outside the enumerators falls through to the bare text.
  switch (kind) {
    case Kind::openFailed:
      return "Failed to open printer: " + text;
    case Kind::sendFailed:
      return "Send error: " + text;
    case Kind::receiveFailed:
      return "Receive error: " + text;
    case Kind::badResponse:
      // The client writes whole sentences for the jobs a printer refuses.
      if (text.starts_with("Printer rejected job")) return text;
      // A detail of "no result" becomes "Unexpected printer response: no result", while "Printer
      // rejected job 7" passes through without the prefix.
      return "Unexpected printer response: " + text;
    case Kind::chunkNack:
      return "Printer rejected data chunk: " + text;
    case Kind::deviceNotFound:
      return "RevOdu printer not found. Check the USB cable and try again.";
    case Kind::timeout:
      return "Printer stopped responding - power-cycle and retry.";
    case Kind::notImplemented:
      return "Transport not implemented.";
  }
  return text;
}

}  // namespace

// The base class is initialised first, so describe reads the text before it is moved into text_.
PrintTransportError::PrintTransportError(Kind kind, std::string text)
    : std::runtime_error(describe(kind, text)), kind_(kind), text_(std::move(text)) {}

PrintTransportError PrintTransportError::openFailed(std::string text) {
  return {Kind::openFailed, std::move(text)};
}
PrintTransportError PrintTransportError::sendFailed(std::string text) {
  return {Kind::sendFailed, std::move(text)};
}
PrintTransportError PrintTransportError::receiveFailed(std::string text) {
  return {Kind::receiveFailed, std::move(text)};
}
PrintTransportError PrintTransportError::badResponse(std::string text) {
  return {Kind::badResponse, std::move(text)};
}
PrintTransportError PrintTransportError::chunkNack(std::string text) {
  return {Kind::chunkNack, std::move(text)};
}
// This kind and the two after it have fixed sentences, so their text() stays empty.
PrintTransportError PrintTransportError::deviceNotFound() {
  return {Kind::deviceNotFound, {}};
}
PrintTransportError PrintTransportError::timeout() {
  return {Kind::timeout, {}};
}
PrintTransportError PrintTransportError::notImplemented() {
  return {Kind::notImplemented, {}};
}

}  // namespace glimra

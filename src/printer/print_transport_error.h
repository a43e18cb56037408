#pragma once

#include <stdexcept>
#include <string>

namespace glimra {

// The failures of a printer link and of the client's checks of the printer's replies.
// what() is the sentence the user sees.
class PrintTransportError : public std::runtime_error {
 public:
  enum class Kind {
    openFailed,
    sendFailed,
    receiveFailed,
    badResponse,
    chunkNack,
    deviceNotFound,
    timeout,
    notImplemented,
  };

  static PrintTransportError openFailed(std::string text);
  static PrintTransportError sendFailed(std::string text);
  static PrintTransportError receiveFailed(std::string text);
  static PrintTransportError badResponse(std::string text);
  static PrintTransportError chunkNack(std::string text);
  static PrintTransportError deviceNotFound();
  static PrintTransportError timeout();
  static PrintTransportError notImplemented();

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }  // empty for the cases without one
  std::string description() const { return what(); }

 private:
  PrintTransportError(Kind kind, std::string text);

  Kind kind_;
  std::string text_;
};

}  // namespace glimra

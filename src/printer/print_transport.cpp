/*
 * Spares callers without an extra envelope part from passing one, by forwarding nullopt to the
 * link's own virtual sendCommand.
 */
#include "printer/print_transport.h"

namespace glimra {

QCoro::Task<json::Value> PrintTransport::sendCommand(std::string method, json::Value params) {
  co_return co_await sendCommand(std::move(method), std::move(params), std::nullopt);
}

}  // namespace glimra

/*
 * Reads replies without throwing on bad input: text that fails to decode and ids that are not
 * numbers both come back as nullopt.
 */
#include "printer/reply_json.h"

#include <string_view>

#include "printer/lenient_readers.h"

namespace glimra {

std::optional<json::Value> parseReplyJSON(const QByteArray& bytes) {
  try {
    return json::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

std::optional<std::int64_t> replyNumberID(const json::Value& id) {
  // Tested first, so an id like the string "7" gives nothing, whatever lenientInt accepts.
  if (!id.is_number()) return std::nullopt;
  return lenientInt(&id);
}

}  // namespace glimra

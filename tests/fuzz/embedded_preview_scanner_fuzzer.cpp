#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/base64.h"
#include "platform/json.h"
#include "thumbnailer/embedded_preview_scanner.h"

namespace {

// The preview the application's own reader finds in a file: a base64 "previewPNGData"
// string at the top of one valid JSON object.
std::optional<QByteArray> applicationPreview(std::string_view text, bool& readable) {
  glimra::json::Value value;
  try {
    value = glimra::json::parse(text);
  } catch (const glimra::json::DecodeError&) {
    readable = false;
    return std::nullopt;
  }
  readable = true;
  if (!value.is_object()) return std::nullopt;
  const auto key = value.find("previewPNGData");
  if (key == value.end() || !key->is_string()) return std::nullopt;
  return glimra::base64Decode(key->get_ref<const std::string&>());
}

// How often "previewPNGData" stands at the top level, however it is written.
int previewKeys(std::string_view text) {
  int count = 0;
  const auto countKey = [&count](int depth, glimra::json::Value::parse_event_t event,
                                 glimra::json::Value& parsed) {
    if (depth == 1 && event == glimra::json::Value::parse_event_t::key &&
        parsed == "previewPNGData")
      ++count;
    return true;
  };
  (void)glimra::json::Value::parse(text, countKey, false);
  return count;
}

}  // namespace

// Any bytes, fed in pieces of any size, as a saved file to the thumbnailer's scan: it never
// crashes or hangs, and it agrees with the application's reader. Where that reader finds a
// preview, the scan finds the same bytes; where the scan finds one, the reader finds the same
// or refuses the file for what the scan does not check (text that is not UTF-8, or nesting
// deeper than the reader allows).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t pieceSize = size > 0 ? data[0] % 7 + 1 : 1;
  glimra::EmbeddedPreviewScanner scanner(std::size_t{1} << 20);
  bool fed = true;
  for (std::size_t at = 0; fed && at < size; at += pieceSize)
    fed = scanner.feed(text.substr(at, pieceSize));
  const bool found = fed && scanner.finish();

  // Which of several equal keys wins is the reader's business; the scan stops at a bad one.
  if (previewKeys(text) > 1) return 0;
  bool readable = false;
  const std::optional<QByteArray> theirs = applicationPreview(text, readable);
  if (theirs && !found) std::abort();
  if (found && readable && theirs != scanner.preview()) std::abort();
  return 0;
}

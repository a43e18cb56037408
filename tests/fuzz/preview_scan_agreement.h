#pragma once

#include <QByteArray>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base64.h"
#include "platform/json.h"
#include "thumbnailer/embedded_preview_scanner.h"

namespace glimra::fuzz {

// The preview the application's own reader finds in a file: a base64 "previewPNGData"
// string at the top of one valid JSON object.
inline std::optional<QByteArray> applicationPreview(std::string_view text, bool& readable) {
  json::Value value;
  try {
    value = json::parse(text);
  } catch (const json::DecodeError&) {
    readable = false;
    return std::nullopt;
  }
  readable = true;
  if (!value.is_object()) return std::nullopt;
  const auto key = value.find("previewPNGData");
  if (key == value.end() || !key->is_string()) return std::nullopt;
  return base64Decode(key->get_ref<const std::string&>());
}

// How often "previewPNGData" stands at the top level, however it is written.
inline int previewKeys(std::string_view text) {
  int count = 0;
  const auto countKey = [&count](int depth, json::Value::parse_event_t event, json::Value& parsed) {
    if (depth == 1 && event == json::Value::parse_event_t::key && parsed == "previewPNGData")
      ++count;
    return true;
  };
  (void)json::Value::parse(text, countKey, false);
  return count;
}

// Whether the thumbnailer's scan, capped at `maxPreviewBytes` and fed `text` in pieces of
// `pieceSize` bytes, agrees with the application's reader. Where that reader finds a preview
// within the cap, the scan finds the same bytes; a larger one the scan refuses. Where the scan
// finds one, the reader finds the same or refuses the file for what the scan does not check
// (text that is not UTF-8, or nesting deeper than the reader allows).
inline bool scanAgreesWithReader(std::string_view text, std::size_t maxPreviewBytes,
                                 std::size_t pieceSize) {
  EmbeddedPreviewScanner scanner(maxPreviewBytes);
  bool fed = true;
  for (std::size_t at = 0; fed && at < text.size(); at += pieceSize)
    fed = scanner.feed(text.substr(at, pieceSize));
  const bool found = fed && scanner.finish();

  // Which of several equal keys wins is the reader's business; the scan stops at a bad one.
  if (previewKeys(text) > 1) return true;
  bool readable = false;
  const std::optional<QByteArray> theirs = applicationPreview(text, readable);
  if (theirs && static_cast<std::size_t>(theirs->size()) > maxPreviewBytes) return !found;
  if (theirs && !found) return false;
  return !(found && readable && theirs != scanner.preview());
}

}  // namespace glimra::fuzz

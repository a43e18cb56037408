#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <string_view>

namespace glimra {

// Standard alphabet with padding, as every file and clipboard format of the application writes it.
std::string base64Encode(const QByteArray& bytes);
// The same appended to `text`, for a text written in pieces: pieces of a multiple of three
// bytes make the text of the whole.
void appendBase64(std::string& text, std::string_view bytes);

// Strict: only the standard alphabet, length a multiple of four, padding only at the end.
// Anything else gives nothing rather than a silently shortened result.
std::optional<QByteArray> base64Decode(std::string_view text);
// Whether base64Decode takes `text`, found without making its bytes.
bool isBase64(std::string_view text);

}  // namespace glimra

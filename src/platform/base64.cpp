#include "platform/base64.h"

#include <array>

namespace glimra {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> decodeTable() {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr auto kDecode = decodeTable();

}  // namespace

// Written straight into the text rather than through Qt's encoder and a copy: a document
// writes hundreds of megabytes of it.
void appendBase64(std::string& text, std::string_view bytes) {
  const auto* source = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const std::size_t start = text.size();
  text.resize(start + (size + 2) / 3 * 4, '=');
  char* target = text.data() + start;
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3, target += 4) {
    const unsigned bits = source[i] << 16 | source[i + 1] << 8 | source[i + 2];
    target[0] = kAlphabet[bits >> 18];
    target[1] = kAlphabet[bits >> 12 & 63];
    target[2] = kAlphabet[bits >> 6 & 63];
    target[3] = kAlphabet[bits & 63];
  }
  if (i == size) return;
  // One byte left makes "xx==", two make "xxx=".
  const unsigned bits = source[i] << 16 | (i + 1 < size ? source[i + 1] << 8 : 0);
  target[0] = kAlphabet[bits >> 18];
  target[1] = kAlphabet[bits >> 12 & 63];
  if (i + 1 < size) target[2] = kAlphabet[bits >> 6 & 63];
}

std::string base64Encode(const QByteArray& bytes) {
  std::string text;
  appendBase64(text, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return text;
}

// Hand-written rather than Qt's: documents carry hundreds of megabytes of base64, and this
// takes four characters at a time while checking every one.
std::optional<QByteArray> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return QByteArray();
  std::size_t padding = 0;
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  QByteArray out(static_cast<qsizetype>(text.size() / 4 * 3 - padding), Qt::Uninitialized);
  auto* target = reinterpret_cast<unsigned char*>(out.data());
  const auto* source = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t fullQuads = text.size() / 4 - (padding > 0 ? 1 : 0);
  for (std::size_t q = 0; q < fullQuads; ++q, source += 4, target += 3) {
    const int a = kDecode[source[0]], b = kDecode[source[1]], c = kDecode[source[2]],
              d = kDecode[source[3]];
    if ((a | b | c | d) < 0) return std::nullopt;
    const unsigned bits = static_cast<unsigned>(a) << 18 | static_cast<unsigned>(b) << 12 |
                          static_cast<unsigned>(c) << 6 | static_cast<unsigned>(d);
    target[0] = static_cast<unsigned char>(bits >> 16);
    target[1] = static_cast<unsigned char>(bits >> 8);
    target[2] = static_cast<unsigned char>(bits);
  }
  if (padding == 0) return out;
  // The last quad: "xx==" carries one byte, "xxx=" two.
  const int a = kDecode[source[0]], b = kDecode[source[1]];
  const int c = padding == 1 ? kDecode[source[2]] : 0;
  if ((a | b | c) < 0) return std::nullopt;
  const unsigned bits = static_cast<unsigned>(a) << 18 | static_cast<unsigned>(b) << 12 |
                        static_cast<unsigned>(c) << 6;
  target[0] = static_cast<unsigned char>(bits >> 16);
  if (padding == 1) target[1] = static_cast<unsigned char>(bits >> 8);
  return out;
}

bool isBase64(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  if (text.empty()) return true;
  std::size_t padding = 0;
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const auto* source = reinterpret_cast<const unsigned char*>(text.data());
  // Every character but the padding from the alphabet: the "=" signs have no entry there.
  int all = 0;
  for (std::size_t i = 0; i + padding < text.size(); ++i) all |= kDecode[source[i]];
  return all >= 0;
}

}  // namespace glimra

#include "platform/base64.h"

namespace glimra {

std::string base64Encode(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64Encoding).toStdString();
}

std::optional<QByteArray> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  const auto input = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
  auto result = QByteArray::fromBase64Encoding(
      input, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return std::move(*result);
}

}  // namespace glimra

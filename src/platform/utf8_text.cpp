#include "platform/utf8_text.h"

#include <QStringDecoder>

namespace glimra {

std::optional<QString> strictUtf8Text(QByteArrayView bytes) {
  // Stateless: a decoder that carries an unfinished character over to a next call would keep
  // a cut-off last character as state and report nothing.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace glimra

#pragma once

#include <QByteArray>
#include <string>

namespace glimra {

// SHA-256 of the bytes as 64 lower-case hexadecimal digits; how the application recognises
// an image it already holds.
std::string sha256Hex(const QByteArray& bytes);

}  // namespace glimra

#pragma once

#include <QString>
#include <cstdint>

namespace glimra {

// Sheet copies are kept within 1...99.
std::int64_t clampedCopies(std::int64_t copies);

// The copies a typed text asks for: a decimal integer with an optional sign, trimmed, that
// fits 64 bits, kept within 1...99; anything else keeps `current`.
std::int64_t parseCopiesText(const QString& text, std::int64_t current);

}  // namespace glimra

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/preview_scan_agreement.h"

// Any bytes, fed in pieces of any size, as a saved file to the thumbnailer's scan: it never
// crashes or hangs, and it agrees with the application's reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t pieceSize = size > 0 ? data[0] % 7 + 1 : 1;
  if (!glimra::fuzz::scanAgreesWithReader(text, std::size_t{1} << 20, pieceSize)) std::abort();
  return 0;
}

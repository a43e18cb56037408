#include <cstddef>
#include <cstdint>

#include "model/svg_import.h"
#include "model/svg_path_data.h"

// Any bytes, as a whole SVG file and as path data: the importer must neither crash nor hang.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  (void)glimra::importSVGCutPath(bytes, 1.5);
  (void)glimra::parseSVGPathData(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return 0;
}

#include "fuzz/preview_scan_agreement.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

// The fuzz target's own judgement, tried on valid files with previews on both sides of the
// scan's cap: a preview the cap refuses is no disagreement with the uncapped reader.
TEST(PreviewScanAgreement, APreviewOverTheScansCapIsRefusedWithoutADisagreement) {
  constexpr std::size_t kCap = 64;
  for (const int previewBytes : {1, 63, 64, 65, 66, 67, 1000}) {
    const QByteArray preview(previewBytes, 'p');
    const std::string file =
        R"({"schemaVersion":4,"previewPNGData":")" + preview.toBase64().toStdString() + R"("})";
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{7}, file.size()}) {
      EXPECT_TRUE(fuzz::scanAgreesWithReader(file, kCap, pieceSize))
          << previewBytes << " bytes in pieces of " << pieceSize;
    }
  }
}

}  // namespace
}  // namespace glimra

/*
 * Feeds JSON texts to an EmbeddedPreviewScanner and checks the decoded preview it finds or the
 * reason it gives for failing. Each test goes through scan(), which builds a fresh scanner, feeds
 * it the text piece by piece, calls finish() if no piece was refused, and turns the outcome into
 * an optional. A table of short texts runs at three piece sizes, while separate tests cover long
 * strings, deep nesting and the size limit. Scans share no state, and the error string holds the
 * reason of the latest one.
 */
#include "thumbnailer/embedded_preview_scanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace glimra {
namespace {

struct ScanCase {
  std::string text;
  std::optional<QByteArray> preview;  // none: the scan fails
  std::string error = {};             // a part of the reason, when it fails
};

// Scans `text` in pieces of `pieceSize` bytes, so every state is also split across pieces.
std::optional<QByteArray> scan(const std::string& text, std::size_t pieceSize, std::string& error,
                               std::size_t maxPreviewBytes = 1 << 20) {
  EmbeddedPreviewScanner scanner(maxPreviewBytes);
  // A refused piece ends the loop and finish() is then skipped, so the reason read below is the
  // one feed() left. Empty text runs no pass at all and goes straight to finish().
  bool fed = true;
  for (std::size_t at = 0; fed && at < text.size(); at += pieceSize)
    fed = scanner.feed(std::string_view(text).substr(at, pieceSize));
  const bool found = fed && scanner.finish();
  // Read after finish(), since a text cut short, such as the empty one, may be found out only
  // there.
  error = scanner.error();
  // None and an empty preview differ: a stored "" succeeds with zero bytes, as one row of the
  // table expects.
  if (!found) return std::nullopt;
  return scanner.preview();
}

// QUJD is base64 for ABC. The nested WFla would give XYZ, so a scan that took the key below the
// top level would show in the result.
const ScanCase kCases[] = {
    {R"({"previewPNGData":"QUJD"})", "ABC"},
    {" \n{ \"previewPNGData\" :\t\"QUJD\" } \n", "ABC"},
    {R"({"previewPNGData":"QUI="})", "AB"},
    {R"({"previewPNGData":"QQ=="})", "A"},
    {R"({"previewPNGData":""})", ""},
    // Other keys of any kind, before and after, are skipped; so is the key below the top level.
    {R"({"a":{"previewPNGData":"WFla"},"b":["previewPNGData",-0.5e+3,12,0,1E7,true,false,null],)"
     R"("c":{},"d":[],"e":"x\"y\\z\u00e9\n","previewPNGData":"QUJD","z":[[{"k":[]}]]})",
     "ABC"},
    // A writer may escape "/" in base64 and write the key with escapes.
    {R"({"previewPNGData":"YWI\/"})", "ab?"},
    {R"({"preview\u0050NGData":"QUJD"})", "ABC"},
    // Keys that only look alike.
    {R"({"previewPNGDat":"QUJD"})", std::nullopt, "no \"previewPNGData\""},
    {R"({"previewPNGDataX":"QUJD"})", std::nullopt, "no \"previewPNGData\""},
    {R"({"a":{"previewPNGData":"QUJD"}})", std::nullopt, "no \"previewPNGData\""},
    {R"({})", std::nullopt, "no \"previewPNGData\""},
    // The value.
    {R"({"previewPNGData":null})", std::nullopt, "not a string"},
    {R"({"previewPNGData":42})", std::nullopt, "not a string"},
    {R"({"previewPNGData":["QUJD"]})", std::nullopt, "not a string"},
    {R"({"previewPNGData":"QUJ"})", std::nullopt, "not valid base64"},
    {R"({"previewPNGData":"QU=D"})", std::nullopt, "not valid base64"},
    {R"({"previewPNGData":"QUJD="})", std::nullopt, "not valid base64"},
    {R"({"previewPNGData":"QUJDQ==="})", std::nullopt, "not valid base64"},
    {R"({"previewPNGData":"Q!JD"})", std::nullopt, "not valid base64"},
    {R"({"previewPNGData":"QUJD QUJD"})", std::nullopt, "not valid base64"},
    {R"({"previewPNGData":"QUJD\u00e9"})", std::nullopt, "not valid base64"},
    // Not JSON, or not one whole object.
    {"", std::nullopt, "cut short"},
    {R"(["previewPNGData","QUJD"])", std::nullopt, "not a JSON object"},
    {"\x89PNG\r\n", std::nullopt, "not a JSON object"},
    // The application does not open a file that starts with a byte order mark either.
    {"\xef\xbb\xbf{\"previewPNGData\":\"QUJD\"}", std::nullopt, "not a JSON object"},
    {R"({"previewPNGData":"QUJD")", std::nullopt, "cut short"},
    {R"({"previewPNGData":"QUJD"}})", std::nullopt, "goes on"},
    {R"({"previewPNGData":"QUJD"} {})", std::nullopt, "goes on"},
    {R"({"a":01,"previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
    {R"({"a":1.,"previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
    {R"({"a":1e,"previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
    {R"({"a":-,"previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
    {R"({"a":tru,"previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
    {R"({"a":[1,],"previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
    {R"({"a":1,,"previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
    {R"({"previewPNGData":"QUJD",})", std::nullopt, "not valid JSON"},
    {R"({"a" 1,"previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
    {R"({"a":[},"previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
    {R"({"a":"\x","previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
    {R"({"a":"\u12G4","previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
    {"{\"a\":\"line\nbreak\",\"previewPNGData\":\"QUJD\"}", std::nullopt, "not valid JSON"},
    {R"({1:2,"previewPNGData":"QUJD"})", std::nullopt, "not valid JSON"},
};

TEST(EmbeddedPreviewScannerTest, FindsTheTopLevelPreviewOfWholeValidJsonOnly) {
  for (const ScanCase& c : kCases) {
    // The first size passes the text whole, and its + 1 keeps the step above zero even for empty
    // text. Sizes 1 and 3 split keys, escapes and base64 groups of four in the middle.
    for (const std::size_t pieceSize : {c.text.size() + 1, std::size_t{1}, std::size_t{3}}) {
      SCOPED_TRACE(c.text + " in pieces of " + std::to_string(pieceSize));
      std::string error;
      const std::optional<QByteArray> preview = scan(c.text, pieceSize, error);
      EXPECT_EQ(preview, c.preview);
      if (!c.preview) EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

// Long values are skipped many bytes at a time; an escape or a control character must be seen
// wherever it falls in them.
TEST(EmbeddedPreviewScannerTest, SeesEveryEscapeAndControlCharacterInLongValues) {
  // The value starts after six bytes, so the escape or control byte falls at offsets 6 to 45:
  // forty neighbouring places meet every position within a block of 8, 16 or 32 bytes.
  for (std::size_t at = 0; at < 40; ++at) {
    SCOPED_TRACE(at);
    const std::string before(at, 'A');
    const std::string after(23, 'B');
    std::string error;
    EXPECT_EQ(scan(R"({"a":")" + before + R"(\"x\\)" + after + R"(","previewPNGData":"QUJD"})",
                   4096, error),
              QByteArray("ABC"));
    // The 23 letters stand after the closing brace here, so the scan must fail although a good
    // preview came before them.
    EXPECT_EQ(scan(R"({"a":")" + before + R"(","previewPNGData":"QUJD"})" + after, 4096, error),
              std::nullopt);
    EXPECT_EQ(
        scan(R"({"a":")" + before + '\x01' + after + R"(","previewPNGData":"QUJD"})", 4096, error),
        std::nullopt);
    EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
  }
}

TEST(EmbeddedPreviewScannerTest, RefusesDeepNestingAndOversizedPreviews) {
  std::string error;
  // The brackets balance and the key is missing, so the message checked below shows that the
  // depth, not the missing key, ended the scan.
  const std::string deep = "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
  EXPECT_FALSE(scan(deep, 4096, error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;

  // QUJDREVG is eight characters for the six bytes ABCDEF. A limit of 6 lets it through and 5 does
  // not, so the limit counts decoded bytes and includes its own value.
  EXPECT_EQ(scan(R"({"previewPNGData":"QUJDREVG"})", 4096, error, 6), QByteArray("ABCDEF"));
  EXPECT_FALSE(scan(R"({"previewPNGData":"QUJDREVG"})", 4096, error, 5));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

}  // namespace
}  // namespace glimra

/*
 * Exercises the JSON layer in both directions: text is parsed to a Value, read through
 * ObjectReader into typed members, and encoded back as compact or pretty text. Shade and Item are
 * small sample types for the enum table and the fromJson and toJson hooks, and decodeFailure turns
 * a refusal into its message for comparison. The parser is held to the library's own, with
 * parseInPieces feeding it a buffer that fills step by step. Other cases pin the limits on
 * nesting, on structure and on long strings.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/base64.h"
#include "platform/json_parser.h"

namespace glimra::json {
namespace {

enum class Shade { light, dark };

}  // namespace

// The specialization has to sit in the namespace of the primary template, so the unnamed namespace
// is closed around it, and it must come before the first use that encodes or decodes a Shade.
template <>
struct EnumTexts<Shade> {
  static constexpr std::array<EnumText<Shade>, 2> all{
      {{"light", Shade::light}, {"dark", Shade::dark}}};
};

namespace {

struct Item {
  std::int64_t count = 0;
  std::optional<Shade> shade;

  static Item fromJson(const Value& value) {
    const ObjectReader object(value);
    return Item{object.required<std::int64_t>("count"), object.optional<Shade>("shade")};
  }
  Ordered toJson() const {
    Ordered out = {{"count", count}};
    // An unset shade leaves its key out instead of writing null; reading treats both alike.
    if (shade) out["shade"] = encode(*shade);
    return out;
  }
};

// Read as it stands, or taken apart as it is read: both fail alike.
std::string decodeFailure(const std::string& text, bool takenApart) {
  try {
    // Parsing happens inside the try so that malformed text is reported the same way; the members
    // are then read in a fixed order, and the first failure is the one returned.
    Value value = parse(text);
    const ObjectReader object = takenApart ? ObjectReader(std::move(value)) : ObjectReader(value);
    (void)object.required<std::vector<Item>>("items");
    (void)object.optional<Uuid>("id");
    (void)object.optional<QByteArray>("data");
    (void)object.optional<double>("ratio");
    return "decoded";
  } catch (const DecodeError& error) {
    return error.what();
  }
}

TEST(Json, DecodeFailuresNameTheKeyPath) {
  // A zero fraction still counts as an integer, so 2.0 passes and 1.5 does not.
  // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit count. 1e400 fails in the
  // parser, before the members are read, so its message has no key path.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"items": []})", "decoded"},
      {R"({"items": [{"count": 2.0}], "id": null, "data": null})", "decoded"},
      {R"({})", "items: missing"},
      {R"({"items": {}})", "items: expected an array"},
      {R"({"items": [{"count": 1}, {"count": 1.5}]})", "items[1].count: expected an integer"},
      {R"({"items": [{"count": "3"}]})", "items[0].count: expected an integer"},
      {R"({"items": [{"count": 18446744073709551615}]})", "items[0].count: integer out of range"},
      {R"({"items": [{"count": 1, "shade": "Dark"}]})", R"(items[0].shade: unknown value "Dark")"},
      {R"({"items": [5]})", "items[0]: expected an object"},
      {R"({"items": [], "id": "not-a-uuid"})", "id: malformed UUID"},
      {R"({"items": [], "id": "0f8fad5b-d9cb-469f-a165-70867728950e"})", "decoded"},
      {R"({"items": [], "data": "abc"})", "data: invalid base64"},
      {R"({"items": [], "data": "YWJj"})", "decoded"},
      {R"({"items": [], "ratio": 1e400})",
       "not valid JSON ([json.exception.out_of_range.406] number overflow parsing '1e400')"},
      {R"({"items": [], "ratio": true})", "ratio: expected a number"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(decodeFailure(text, false), expected) << text;
    EXPECT_EQ(decodeFailure(text, true), expected) << text;
  }
}

TEST(Json, AValueTakenApartIsFreedAsItIsDecoded) {
  Value value = parse(R"({"images": ["YWJj", "ZGVm"], "items": [{"count": 1}], "unread": "x"})");
  // The reader works on value in place, so value must outlive it and can be inspected after the
  // move: members that were read are null, the unread one is kept.
  const ObjectReader object(std::move(value));
  EXPECT_EQ(object.required<std::vector<QByteArray>>("images"),
            (std::vector<QByteArray>{"abc", "def"}));
  EXPECT_EQ(object.required<std::vector<Item>>("items").at(0).count, 1);
  EXPECT_TRUE(value["images"].is_null());
  EXPECT_TRUE(value["items"].is_null());
  EXPECT_EQ(value["unread"], "x");
}

TEST(Json, AbsentAndNullAreTheSame) {
  const Value value = parse(R"({"a": null})");
  const ObjectReader object(value);
  EXPECT_FALSE(object.has("a"));
  EXPECT_FALSE(object.has("b"));
  EXPECT_EQ(object.optionalOr<double>("a", 7), 7);
  EXPECT_FALSE(object.optional<std::string>("b"));
}

TEST(Json, CompactKeepsDeclarationOrderAndPrettySortsKeys) {
  Ordered value = {{"zeta", 1}, {"alpha", Ordered{{"y", true}, {"b", "text"}}}, {"mid", 2.5}};
  EXPECT_EQ(writeCompact(value), R"({"zeta":1,"alpha":{"y":true,"b":"text"},"mid":2.5})");
  EXPECT_EQ(writePretty(value),
            "{\n  \"alpha\": {\n    \"b\": \"text\",\n    \"y\": true\n  },\n  \"mid\": 2.5,\n  "
            "\"zeta\": 1\n}");
}

TEST(Json, PrettyTextMatchesTheLibrarysLayout) {
  const Ordered value = {
      {"b", Ordered::array({1, -2.5, 1e300, true, nullptr, Ordered::object(), Ordered::array()})},
      {"a", "plain"},
      {"quote\"key", "tab\there \u00e9\u4e2d \x01 back\\slash"},
      {"long", std::string(200000, 'Q')},
      {"nested", {{"z", {{"y", Ordered::array({"x"})}}}}}};
  // Parsing the compact text into a Value sorts the keys, which makes the library's dump with an
  // indent of 2 a fair reference for the pretty layout.
  EXPECT_EQ(writePretty(value), Value::parse(writeCompact(value)).dump(2));
  std::string pieces;
  writePretty(value, [&](std::string_view piece) { pieces.append(piece); });
  EXPECT_EQ(pieces, writePretty(value));
}

// Texts and bytes kept elsewhere are written where their stand-ins are, as the strings
// themselves would be, whatever their length: bytes as their base64, encoded piece by piece.
TEST(Json, StandInsAreWrittenAsWhatTheyName) {
  const std::string longText(200000, 'Q');
  std::vector<QByteArray> bytes;
  // Around the pieces the bytes are encoded in, and the two endings base64 pads.
  for (const int size : {0, 1, 2, 49151, 49152, 49153, 200002}) {
    // 49152 is 3 * 16384 and needs no padding; 49151 leaves two bytes over and ends in one =,
    // 49153 leaves one and ends in two.
    QByteArray piece(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) piece[i] = static_cast<char>(i * 7 + size);
    bytes.push_back(piece);
  }
  Kept kept{{"short", longText}, {}};
  // The numbers index the lists in kept: standIn(0) names "short", standIn(1) the long text, and
  // bytesStandIn(i) the entry i of kept.bytes.
  Ordered named = {{"b", standIn(1)}, {"a", Ordered::array({standIn(0), "plain"})}};
  Ordered held = {{"b", longText}, {"a", Ordered::array({"short", "plain"})}};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Pointers into bytes stay good because the vector is already complete; growing it here could
    // move its elements.
    kept.bytes.push_back(&bytes[i]);
    named["c"].push_back(bytesStandIn(i));
    held["c"].push_back(base64Encode(bytes[i]));
  }
  std::string pieces;
  writePretty(
      named, [&](std::string_view piece) { pieces.append(piece); }, kept);
  EXPECT_EQ(pieces, writePretty(held));
}

TEST(Json, RoundTripThroughSelfCodingTypes) {
  const std::vector<Item> items{{3, Shade::dark}, {-4, std::nullopt}};
  const std::string text = writeCompact(encode(items));
  EXPECT_EQ(text, R"([{"count":3,"shade":"dark"},{"count":-4}])");
  const auto back = decode<std::vector<Item>>(parse(text));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].shade, Shade::dark);
  EXPECT_EQ(back[1].count, -4);
}

TEST(Json, RefusesMalformedAndDeeplyNestedText) {
  EXPECT_THROW(parse("{\"a\": "), DecodeError);
  EXPECT_THROW(parse(""), DecodeError);
  // 200 levels must pass and 100000 must be refused with a DecodeError, so the depth limit lies
  // between them.
  EXPECT_THROW(parse(std::string(100000, '[') + std::string(100000, ']')), DecodeError);
  EXPECT_NO_THROW(parse(std::string(200, '[') + std::string(200, ']')));
}

}  // namespace
}  // namespace glimra::json

namespace glimra::json {
namespace {

// Parses `text` as a file read in pieces of `step` bytes arrives: the bytes past those read so
// far are garbage, so a look past them shows.
Value parseInPieces(std::string_view text, std::size_t step, const ParseOptions& options = {}) {
  // The buffer has its full size from the start, so the pointer given to parseFast stays valid
  // while more fills it.
  std::string buffer(text.size(), '\xAA');
  std::size_t filled = 0;
  const std::function<std::size_t()> more = [&] {
    // The callback returns the total filled so far, not the size of the new piece. With 10 bytes
    // and a step of 8 it gives 8, then 10, then 10 again once nothing is left.
    const std::size_t piece = std::min(step, text.size() - filled);
    std::copy_n(text.data() + filled, piece, buffer.data() + filled);
    filled += piece;
    return filled;
  };
  return parseFast(buffer.data(), more, options);
}

// The fast reader must agree with the library's on every input: same value or both refuse,
// whether it has the text whole or as it is read, piece by piece.
TEST(Json, FastReaderAgreesWithTheLibrary) {
  const char* inputs[] = {
      R"({"a":1,"a":2})",
      R"([0, -0, 1.0, 1e5, -2.5E-3, 18446744073709551615, 9223372036854775808, -9223372036854775808])",
      R"(["tab\there", "\u00e9\u4e2d", "\ud83d\ude00", "quote\"", "back\\slash", "\/"])",
      "[\"caf\xc3\xa9\"]",
      "[\"\xff\"]",
      "[\"raw\tcontrol\"]",
      "[01]",
      "[-]",
      "[1.]",
      "[.5]",
      "[+1]",
      "[1e]",
      " \n\t[ true , false , null ] \r\n",
      "[tru]",
      "[nul]",
      "{\"a\" 1}",
      "{\"a\":1,}",
      "[1,]",
      "[1 2]",
      "{1:2}",
      "\"just a string\"",
      "42",
      "",
      "[\"\\u12\"]",
      "[\"\\x\"]",
      "[\"unterminated]",
      "[123456789012345678901234567890]",
      "[-123456789012345678]",
      "[1e400]",
      "{} []",
  };
  for (const char* input : inputs) {
    const std::string_view text(input);
    std::optional<Value> expected;
    try {
      expected = Value::parse(text);
    } catch (const Value::exception&) {
    }
    std::optional<Value> actual;
    try {
      actual = parse(text);
    } catch (const DecodeError&) {
    }
    EXPECT_EQ(actual.has_value(), expected.has_value()) << input;
    if (actual && expected) {
      EXPECT_EQ(*actual, *expected) << input;
      // Equality in the library ignores the number type, so 1 equals 1.0; the dumped text tells an
      // integer from a float.
      EXPECT_EQ(actual->dump(), expected->dump()) << input;
    }
    for (const std::size_t step : {1, 3, 8}) {
      std::optional<Value> streamed;
      try {
        streamed = parseInPieces(text, step);
      } catch (const DecodeError&) {
      }
      // Two empty optionals compare equal, so this also demands that a refused text is refused at
      // each step. One-byte steps split escapes, numbers and UTF-8 sequences.
      EXPECT_EQ(streamed, actual) << input << " in pieces of " << step;
    }
  }
}

// A file's embedded images count against no cap but that of the longest string: a file of
// any number of them reads, while the text around them, and each string, stay capped. The
// long strings are what the caller makes of them.
TEST(Json, LongStringsAreCappedApartFromTheTextAroundThem) {
  ParseOptions options;
  options.maxStructureBytes = 64;
  options.maxStringBytes = kLongString + 8;
  const std::string image(kLongString, 'A');
  const std::string quoted = "\"" + image + "\"";
  const std::string images = "{\"a\":[" + quoted + "," + quoted + "," + quoted + "]}";
  // The two runs of 40 digits are each under the cap of 64 but make 80 together, which shows that
  // text on both sides of an image is added up.
  const std::pair<std::string, std::string> cases[] = {
      {images, ""},
      {"[" + std::string(kLongString + 8, ' ') + "]", "outside the embedded images"},
      {"[" + std::string(40, '1') + "," + quoted + "," + std::string(40, '2') + "]",
       "outside the embedded images"},
      {"[\"" + image + "12345678\"]", ""},
      {"[\"" + image + "123456789\"]", "a string longer than"},
      // Escaped, it is no image: it counts against the text around the images.
      {"[\"" + image + "\\n\"]", "outside the embedded images"},
  };
  for (const auto& [text, refusal] : cases) {
    for (const std::size_t step : {text.size(), std::size_t{1000}}) {
      std::string failure;
      try {
        parseInPieces(text, step, options);
      } catch (const DecodeError& error) {
        failure = error.what();
      }
      // An empty refusal is found in any string, so for accepted texts it is this line that checks
      // that nothing was thrown.
      EXPECT_EQ(failure.empty(), refusal.empty()) << failure;
      EXPECT_NE(failure.find(refusal), std::string::npos) << failure;
    }
  }

  std::vector<std::size_t> seen;
  // Replacing each long string by its length shows in the parsed value that the hook's result is
  // what gets stored; strings of exactly kLongString bytes already go through it.
  options.longString = [&seen](std::string_view text) {
    seen.push_back(text.size());
    return Value(text.size());
  };
  EXPECT_EQ(parseInPieces(images, 1000, options), parse(R"({"a":[65536,65536,65536]})"));
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace glimra::json

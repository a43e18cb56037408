#include "printer/ble_frame.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

QByteArray commandFrame(const QByteArray& json, std::uint32_t id) {
  return makeBLEFrame(json, BLEFrameType::command(), id, 1, 1, false);
}

TEST(BLEFrame, BuildsTheDocumentedBytes) {
  EXPECT_EQ(commandFrame("{}", 5), hex("7E640001060300000000050000000100010002007B7D6F7E"));
  EXPECT_EQ(makeBLEFrame(hex("10000000AABB"), BLEFrameType::data(), 1, 3, 1, true),
            hex("7E6400020602000000000100000003000100062010000000AABB0E7E"));
}

TEST(BLEFrame, ParsesStrictLenientAndScannedFrames) {
  const QByteArray reply = R"({"id":7,"result":{"a":"~"}})";
  QByteArray withMarkerInside = commandFrame(reply, 7);
  withMarkerInside.replace("~", "\x7E");  // 0x7E inside the payload, found by the length word
  const auto strict = parseBLEFrame("junk" + withMarkerInside + "7E");
  ASSERT_TRUE(strict);
  EXPECT_EQ(strict->body.size(), reply.size());
  EXPECT_EQ(strict->frameEnd, 4 + withMarkerInside.size() - 1);

  // The length word claims two bytes too many and there is no end marker where it says.
  QByteArray tooLong = commandFrame(reply, 7);
  tooLong[18] = static_cast<char>(tooLong[18] + 2);
  tooLong.append("xx");
  const auto lenient = parseBLEFrame(tooLong);
  ASSERT_TRUE(lenient);
  EXPECT_EQ(lenient->body, reply);

  // A multipart frame whose end is off is found by scanning for the object.
  QByteArray part = makeBLEFrame(reply, BLEFrameType::command(), 9, 2, 1, false);
  part.chop(1);
  part.append("zz");
  const auto scanned = parseBLEFrame(part);
  ASSERT_TRUE(scanned);
  EXPECT_EQ(scanned->body, reply);
  EXPECT_EQ(scanned->partTotal, 2);

  EXPECT_FALSE(parseBLEFrame(commandFrame(reply, 7).left(21)));
  EXPECT_FALSE(parseBLEFrame("no marker at all, long enough to be a frame"));
  QByteArray badChecksum = commandFrame(reply, 7);
  badChecksum[badChecksum.size() - 2] = 0;
  EXPECT_TRUE(parseBLEFrame(badChecksum));
}

TEST(BLEFrame, IdsPartialsAndRepairs) {
  EXPECT_EQ(bleResponseID(R"({"id": 12.9})"), 12);
  EXPECT_FALSE(bleResponseID(R"({"id": "12"})"));
  EXPECT_FALSE(bleResponseID("[1]"));

  const QByteArray full = commandFrame(R"({"id":7,"result":[20,3,5]})", 7);
  const QByteArray cut = full.left(20 + QByteArray(R"({"id":7,"result":[20,3)").size());
  EXPECT_TRUE(hasIncompleteSinglePartFrame(cut));
  EXPECT_FALSE(hasIncompleteSinglePartFrame(full));
  EXPECT_EQ(repairPartialResponse(cut, 7), QByteArray(R"({"id":7,"result":[20]})"));

  // The id the printer sent is kept: a reply for command 8 never answers command 7.
  const QByteArray other = commandFrame(R"({"id":8,"result":[1,2]})", 8).left(20 + 20);
  EXPECT_FALSE(repairPartialResponse(other, 7));
  EXPECT_TRUE(repairPartialResponse(other, 8));
  // Cut before any useful value.
  EXPECT_FALSE(repairPartialResponse(commandFrame(R"({"id":7,"result":[1]})", 7).left(20 + 8), 7));
  // A lost id takes the expected one.
  EXPECT_EQ(
      repairPartialResponse(commandFrame(R"({"error":{"code":3},"x":1})", 7).left(20 + 22), 7),
      QByteArray(R"({"error":{"code":3},"id":7})"));

  EXPECT_EQ(partialFrameDescription(hex("7E01020304050607080910")), "bufferBytes=11");
  EXPECT_FALSE(partialFrameDescription("abc"));
  EXPECT_EQ(partialFrameDescription(cut),
            "partialFrame serial=7 package=1/1 declaredBody=26 availableBody=22 "
            "bufferBytes=42 bodyPrefix={\"id\":7,\"result\":[20,3");
}

TEST(BLEFrame, ACutShortReplyThatShowsAnotherIdIsNeverRepairedForThisCommand) {
  const auto cut = [](const std::string& json) {
    return commandFrame(QByteArray::fromStdString(json), 1)
        .left(20 + static_cast<qsizetype>(json.size()) - 3);
  };
  // The id comes after the result, so shorter cuts lose it: the first cut that shows it
  // decides. An id beyond the integers is nobody's.
  for (const std::string id : {"8", "8.5", "1e300", "-1e300", "18446744073709551615"}) {
    const QByteArray reply = cut(R"({"result":[1,2],"id":)" + id + R"(,"more":"abcdef"})");
    EXPECT_FALSE(repairPartialResponse(reply, 7)) << id;
  }
  EXPECT_EQ(repairPartialResponse(cut(R"({"result":[1,2],"id":8,"more":"abcdef"})"), 8),
            QByteArray(R"({"id":8,"result":[1,2]})"));
  EXPECT_FALSE(bleResponseID(R"({"id":1e300})"));
  EXPECT_FALSE(bleResponseID(R"({"id":18446744073709551615})"));
}

TEST(BLEFrame, RepairReadsTheWholeBufferPastOneFramesPayload) {
  // The only useful member lies past the most one frame carries.
  const QByteArray padded =
      R"({"id":7,"pad":")" + QByteArray(1100, 'x') + R"(","result":5,"more":)";
  EXPECT_EQ(repairPartialResponse(commandFrame(padded, 7).left(20 + padded.size()), 7),
            R"({"id":7,"pad":")" + QByteArray(1100, 'x') + R"(","result":5})");

  QByteArray list = R"({"id":7,"result":[)";
  while (list.size() < 1100) list += "1,";
  const auto repaired = repairPartialResponse(commandFrame(list, 7).left(20 + list.size()), 7);
  ASSERT_TRUE(repaired);
  EXPECT_EQ(repaired->count(','), list.count(',') - 1);
}

TEST(BLEFrame, BytesThatAreNotWholeUtf8AreNeverRepairedOrShown) {
  // The reply to command 5 cut after `"x":"` and then the bytes of each case.
  const QByteArray start =
      hex("7E64000106030000000005000000010001001D00") + R"({"id":5,"result":1,"x":")";
  struct Case {
    const char* tail;
    bool repairs;
  };
  const Case cases[] = {
      {"", true},    {"E69CAC", true},  // a whole character inside the cut-off string
      {"E6", false}, {"E69C", false},  {"F09F98", false},
      {"FF", false}, {"C328", false},  {"E69CAC80", false},
  };
  for (const Case& c : cases) {
    const QByteArray buffer = start + hex(c.tail);
    ASSERT_TRUE(hasIncompleteSinglePartFrame(buffer)) << c.tail;
    const auto repaired = repairPartialResponse(buffer, 5);
    EXPECT_EQ(repaired,
              c.repairs ? std::optional<QByteArray>(R"({"id":5,"result":1})") : std::nullopt)
        << c.tail;
    const auto description = partialFrameDescription(buffer);
    ASSERT_TRUE(description) << c.tail;
    const std::string shown = R"({"id":5,"result":1,"x":")";
    EXPECT_EQ(description->ends_with(" bodyPrefix=" + shown), c.repairs && *c.tail == 0)
        << *description;
    EXPECT_EQ(description->ends_with(" bodyPrefix="), !c.repairs) << *description;
  }

  // The description shows 160 bytes; a character they cut in two shows nothing.
  const QByteArray wide = R"({"id":5,"x":")" + QByteArray(146, 'a') + hex("E69CAC") + "b";
  const auto cutInTwo = partialFrameDescription(commandFrame(wide, 5).left(20 + wide.size()));
  ASSERT_TRUE(cutInTwo);
  EXPECT_TRUE(cutInTwo->ends_with(" bodyPrefix=")) << *cutInTwo;
}

}  // namespace
}  // namespace glimra

#include "printer/ble_response_assembler.h"

#include <gtest/gtest.h>

#include "printer/ble_frame.h"

namespace glimra {
namespace {

QByteArray frame(const QByteArray& json, std::uint32_t serial, std::uint16_t total = 1,
                 std::uint16_t index = 1) {
  return makeBLEFrame(json, BLEFrameType::command(), serial, total, index, false);
}

class Assembler : public ::testing::Test {
 protected:
  BLEResponseAssembler assembler;
  std::optional<QByteArray> feed(const QByteArray& value, bool waits = true) {
    return assembler.receive(value, "FF01", waits);
  }
};

TEST_F(Assembler, SplitFramesAndForeignReplies) {
  assembler.beginCommand(4);
  const QByteArray foreign = frame(R"({"id":3,"result":1})", 3);
  const QByteArray mine = frame(R"({"id":4,"result":2})", 4);
  const QByteArray both = foreign + mine + frame(R"({"id":4,"result":"late"})", 4).left(5);
  EXPECT_FALSE(feed(both.left(10)));
  EXPECT_EQ(feed(both.mid(10)), QByteArray(R"({"id":4,"result":2})"));
  EXPECT_FALSE(assembler.pendingID());
  EXPECT_EQ(assembler.buffer().size(), 5);  // the next frame's start waits for more bytes
}

TEST_F(Assembler, SideNotificationsAndNoPendingCommand) {
  EXPECT_FALSE(feed("hello"));
  EXPECT_TRUE(assembler.buffer().isEmpty());
  EXPECT_FALSE(feed(frame(R"({"id":1,"result":1})", 1)));
  EXPECT_TRUE(assembler.buffer().isEmpty());  // consumed and dropped silently
}

TEST_F(Assembler, JoinsMultipartRepliesInIndexOrder) {
  assembler.beginCommand(9);
  const QByteArray json = R"({"id":9,"result":"abcdef"})";
  EXPECT_FALSE(feed(frame(json.mid(10, 8), 0, 3, 2)));
  EXPECT_FALSE(feed(frame("x", 0, 3, 0)));  // index 0 is not stored
  EXPECT_FALSE(feed(frame(json.left(10), 0, 3, 1)));
  EXPECT_EQ(feed(frame(json.mid(18), 0, 3, 3)), json);
}

TEST_F(Assembler, RepairsACutShortReplyOnlyForAWaiter) {
  const QByteArray cut = frame(R"({"id":7,"result":[20,3,5]})", 7).left(20 + 22);
  assembler.beginCommand(7);
  EXPECT_FALSE(feed(cut, false));
  EXPECT_EQ(assembler.pendingID(), 7);
  assembler.beginCommand(7);
  EXPECT_EQ(feed(cut), QByteArray(R"({"id":7,"result":[20]})"));

  assembler.beginCommand(8);
  EXPECT_FALSE(feed(frame(R"({"id":8,"other":1})", 8).left(20 + 8)));
  EXPECT_TRUE(assembler.buffer().isEmpty());  // unrecoverable: dropped, the wait goes on
  EXPECT_EQ(assembler.pendingID(), 8);
}

TEST_F(Assembler, AStaleCutShortReplyNeverAnswersTheNextCommand) {
  assembler.beginCommand(8);
  // The reply of an earlier command, cut short after its id, which follows the result.
  const QByteArray stale = R"({"result":{"state":"20"},"id":7,"extra":"abcdef"})";
  EXPECT_FALSE(feed(frame(stale, 7).left(20 + stale.size() - 4)));
  EXPECT_EQ(assembler.pendingID(), 8);
  EXPECT_TRUE(assembler.buffer().isEmpty());
}

TEST_F(Assembler, BytesThatNeverFormAFrameAreDroppedBeyondTheCap) {
  assembler.beginCommand(5);
  // A part of a multipart reply whose end never comes, then a stream of other bytes.
  EXPECT_FALSE(feed(frame(R"({"id":5,"result":[1,)", 5, 2, 1).chopped(2)));
  const QByteArray notification(500, '1');
  for (int i = 0; i < 300; ++i) {
    EXPECT_FALSE(feed(notification));
    ASSERT_LE(assembler.buffer().size(), BLEResponseAssembler::kMaxBufferBytes) << i;
  }
  EXPECT_EQ(assembler.pendingID(), 5);  // the wait goes on until its own timeout
  EXPECT_EQ(feed(frame(R"({"id":5,"result":2})", 5)), QByteArray(R"({"id":5,"result":2})"));
}

}  // namespace
}  // namespace glimra

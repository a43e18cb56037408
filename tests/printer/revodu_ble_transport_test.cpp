/*
 * Drives the Bluetooth printer transport against a simulated link whose clock is virtual, so waits
 * of many seconds can be checked closely. A test opens a BLELink, sets how link.ble should behave,
 * and then either runs one call to its end with send or run, or begins it with start and moves the
 * clock by hand while the call is pending. Frames the transport wrote collect in link.ble.writes.
 * Replies come back through link.ble.notify, often from the link.ble.printer callback, and need
 * the id read from the written frame to count as the answer. Behaviour has to be set before the
 * step it should affect.
 */
#include "printer/revodu_ble_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "ble_link_harness.h"
#include "printer/ble_frame.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Collects the number before the slash of each logged chunk, in log order. The match iterators
// refer to the text and the regex without copying them, so chunk has to be a named variable that
// outlives the loop.
std::vector<int> loggedChunks(const std::string& log) {
  std::vector<int> parts;
  const std::regex chunk(R"(upload chunk (\d+)/)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), chunk); it != std::sregex_iterator();
       ++it) {
    parts.push_back(std::stoi((*it)[1]));
  }
  return parts;
}

// Reads the id the transport chose for a written command. Scripted replies repeat it, because a
// reply under another id is passed over.
std::int64_t idOf(const QByteArray& frame) {
  return json::Value::parse(commandJSON(frame))["id"].get<std::int64_t>();
}

TEST(BLETransport, UploadsInChunksThatFitOneWrite) {
  // partSizes holds the file bytes expected in each frame, headers not counted. logged holds the
  // chunk numbers that should appear in the log.
  struct Case {
    int maxWriteLength;
    int fileSize;
    std::vector<int> partSizes;
    std::vector<int> logged;
    std::string error;
  };
  // Each write spends 26 bytes on things other than file content: 4 on the leading number and 22
  // on the frame. A limit of 512 therefore leaves 486, and 1000 bytes split into 486, 486 and 28.
  // A limit of 27 leaves one byte; 26 leaves none, which is an error before anything is written.
  // The log names the first chunk, every hundredth after it and the last, hence 1, 101, 201 and
  // 250.
  const std::vector<Case> cases = {
      {512, 1000, {486, 486, 28}, {1, 3}, ""},
      {512, 972, {486, 486}, {1, 2}, ""},
      {27, 3, {1, 1, 1}, {1, 3}, ""},
      {27, 250, std::vector<int>(250, 1), {1, 101, 201, 250}, ""},
      {600, 500, {486, 14}, {1, 2}, ""},  // never more than 512 bytes in one write
      {26, 10, {}, {}, "Send error: BLE write size too small (26)"},
      {512, 0, {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxWriteLength) + "/" + std::to_string(c.fileSize));
    BLELink link;
    link.ble.maxWriteLength = c.maxWriteLength;
    ASSERT_TRUE(link.open().value);
    QByteArray file(c.fileSize, Qt::Uninitialized);
    // Multiplying by 7 runs through all 256 byte values before repeating, so a part cut at the
    // wrong offset differs in content and not just in length.
    for (int i = 0; i < c.fileSize; ++i) file[i] = static_cast<char>(i * 7);
    std::vector<double> progress;
    const auto record = [&progress](double fraction) -> QCoro::Task<void> {
      progress.push_back(fraction);
      co_return;
    };

    ::testing::internal::CaptureStdout();
    const auto outcome = link.run(finished(link.transport->uploadData(file, 0x0A0B0C0D, record)));
    const std::string log = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(outcome.error.value_or(""), c.error);
    // Stops the test on a wrong count, since the loop below indexes writes by part number.
    ASSERT_EQ(link.ble.writes.size(), c.partSizes.size());
    const auto total = static_cast<std::uint16_t>(c.partSizes.size());
    int offset = 0;
    std::vector<double> expectedProgress;
    for (std::uint16_t k = 1; k <= total; ++k) {
      const int size = c.partSizes[k - 1];
      // The number 0x0A0B0C0D stands in front of every part, not just the first, with its lowest
      // byte first.
      const QByteArray payload = QByteArray("\x0D\x0C\x0B\x0A", 4) + file.mid(offset, size);
      // k is passed twice: once as the frame's serial and once as its position among total. The
      // serials of an upload thus count up from 1.
      EXPECT_EQ(link.ble.writes[k - 1],
                makeBLEFrame(payload, BLEFrameType::data(), k, total, k, true))
          << "part " << k;
      offset += size;
      // Progress is the share of file bytes sent after each part, for example 0.486, 0.972 and 1
      // for 1000 bytes. The doubles are compared exactly, so the expected values come from one
      // division of whole numbers and not from adding up fractions.
      expectedProgress.push_back(static_cast<double>(offset) / c.fileSize);
    }
    EXPECT_EQ(progress, expectedProgress);
    EXPECT_EQ(loggedChunks(log), c.logged);
  }
}

TEST(BLETransport, UploadEndsAtTheFirstFailure) {
  BLELink link;
  ASSERT_TRUE(link.open().value);
  int calls = 0;
  // The co_return after the throw is not reached, but it makes the lambda a coroutine, so the
  // exception travels inside the returned task instead of leaving the call itself.
  const auto failing = [&calls](double) -> QCoro::Task<void> {
    ++calls;
    throw std::runtime_error("job cancelled");
    co_return;
  };
  // At 486 bytes a part, 2000 bytes need five writes. A single write and a single callback show
  // that the upload stopped at the exception.
  auto outcome = link.run(finished(link.transport->uploadData(QByteArray(2000, 'x'), 1, failing)));
  EXPECT_EQ(outcome.error, "job cancelled");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(link.ble.writes.size(), 1u);

  // Cleared so that the count at the end covers the second upload alone.
  link.ble.writes.clear();
  // Writes are still recorded but no longer confirmed. The upload then waits on its first chunk
  // until the time limit ends it, and the remaining four chunks are not sent.
  link.ble.confirmsWrites = false;
  const auto noop = [](double) -> QCoro::Task<void> { co_return; };
  ::testing::internal::CaptureStdout();
  const auto started = link.clock.now();
  outcome = link.run(finished(link.transport->uploadData(QByteArray(2000, 'x'), 1, noop)));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(),
              HasSubstr("[Glimra BLE] timeout waiting for write response"));
  EXPECT_EQ(outcome.error, "Printer stopped responding - power-cycle and retry.");
  EXPECT_GE(link.clock.now() - started, 8s);
  EXPECT_EQ(link.ble.writes.size(), 1u);
}

TEST(BLETransport, CommandsTravelInOneFrameAndGetTheirWholeReply) {
  BLELink link;
  ASSERT_TRUE(link.open().value);

  // The third argument holds keys for the top level of the command, beside method and params.
  auto reply = link.send("get-prop", json::Value::array({"serial-number"}),
                         json::Value{{"spec-type", "v2"}});
  ASSERT_TRUE(reply.value) << reply.error.value_or("");
  EXPECT_EQ((*reply.value)["result"], json::Value::object());
  const json::Value sent = json::Value::parse(commandJSON(link.ble.writes.back()));
  EXPECT_EQ(sent["method"], "get-prop");
  EXPECT_EQ(sent["params"], json::Value::array({"serial-number"}));
  EXPECT_EQ(sent["spec-type"], "v2");
  EXPECT_EQ((*reply.value)["id"], sent["id"]);
  const std::int64_t id = sent["id"].get<std::int64_t>();
  EXPECT_TRUE(id >= 1 && id <= 999999);
  // The frame's serial repeats the command's id. The two-part reply below uses that same number as
  // the serial of both its frames.
  EXPECT_EQ(parseBLEFrame(link.ble.writes.back())->serial, id);

  // An extra key named like a standard one wins: params is sent as "replaced", not as 1.
  link.send("x", 1, json::Value{{"params", "replaced"}});
  EXPECT_EQ(json::Value::parse(commandJSON(link.ble.writes.back()))["params"], "replaced");

  // A reply in two parts, after a notification that is not a frame.
  link.ble.printer = [&link](const QByteArray& frame) {
    const auto id = static_cast<std::uint32_t>(idOf(frame));
    const QByteArray body = QByteArray::fromStdString("{\"id\":" + std::to_string(id) +
                                                      ",\"result\":{\"state\":\"idle\"}}");
    link.ble.notify("\x01\x02", "FF03");
    // The cut after 10 bytes leaves neither part readable alone. With id 123456 the first part is
    // {"id":1234, so the number itself is split. The second part names FF03 while the first uses
    // the default, so both must be gathered into one reply.
    link.ble.notify(makeBLEFrame(body.left(10), BLEFrameType::command(), id, 2, 1, false));
    link.ble.notify(makeBLEFrame(body.mid(10), BLEFrameType::command(), id, 2, 2, false), "FF03");
  };
  reply = link.send("get-status");
  ASSERT_TRUE(reply.value) << reply.error.value_or("");
  EXPECT_EQ((*reply.value)["result"]["state"], "idle");
}

TEST(BLETransport, RefusesWhatItCannotSendOrRead) {
  BLELink link;
  ASSERT_TRUE(link.open().value);

  const std::string big(600, 'p');
  const auto tooLarge = link.send("x", big);
  const std::regex expected(R"(Send error: BLE command too large \((\d+) bytes, max 512\))");
  std::smatch match;
  // match keeps iterators into the matched string, so the error text has to stay alive in tooLarge
  // until match[1] has been read.
  ASSERT_TRUE(std::regex_match(*tooLarge.error, match, expected)) << *tooLarge.error;
  // 600 bytes of text and 22 of frame make 622. The JSON around the text adds more, so the
  // reported size must be larger than that.
  EXPECT_GT(std::stoi(match[1]), 622);
  // The size is checked before the adapter is touched, so a refused command leaves no partial
  // write.
  EXPECT_TRUE(link.ble.writes.empty());

  link.ble.printer = [&link](const QByteArray&) {
    link.ble.failNotification("Encryption is insufficient");
  };
  EXPECT_EQ(link.send("x").error, "Receive error: Encryption is insufficient");

  // Nesting deeper than the reader takes is no reply: not even its id can be read, so the
  // wait runs out, and nothing ever writes the nested value out.
  const std::string nested = std::string(300, '[') + std::string(300, ']');
  link.ble.printer = [&link, &nested](const QByteArray& frame) {
    link.ble.notify(
        replyFrame("{\"id\":" + std::to_string(idOf(frame)) + ",\"result\":" + nested + "}"));
  };
  EXPECT_EQ(link.send("x").error, "Printer stopped responding - power-cycle and retry.");
}

TEST(BLETransport, AFailedWriteEndsTheWaitForAReplyButKeepsCollectedParts) {
  struct Case {
    bool receiveErrorFirst;
    std::string error;
  };
  const std::vector<Case> cases{
      {false, "Send error: write refused"},
      {true, "Receive error: Encryption is insufficient"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    BLELink link;
    ASSERT_TRUE(link.open().value);
    // With no printer and no confirmation the command stays held in its write, which lets the test
    // choose the order in which the failures arrive.
    link.ble.printer = nullptr;
    link.ble.confirmsWrites = false;
    const auto pending = start(link.transport->sendCommand("x", {}));
    link.clock.settle();
    const auto id = static_cast<std::uint32_t>(idOf(link.ble.writes.back()));
    // Part one of two under the command's own serial. The second part is not sent, so this one
    // remains incomplete.
    link.ble.notify(makeBLEFrame(R"({"id":1,)", BLEFrameType::command(), id, 2, 1, false));
    if (c.receiveErrorFirst) link.ble.failNotification("Encryption is insufficient");
    link.ble.confirmWrite("write refused");
    link.clock.settle();
    // The first failure decides the outcome: a receive error is reported even though the write is
    // refused afterwards. Either way the pending id is cleared, while the collected part stays in
    // the receive state.
    EXPECT_EQ(pending->error, c.error);
    EXPECT_EQ(link.transport->receiveState().pendingID(), std::nullopt);
    EXPECT_EQ(link.transport->receiveState().partialReplies(), 1U);
  }
}

TEST(BLETransport, TimeoutsRunFromTheirOwnCommand) {
  BLELink link;
  ASSERT_TRUE(link.open().value);
  link.ble.printer = nullptr;

  const auto started = link.clock.now();
  // Nothing answers, so the wait must end between 8 and 8.05 seconds after the command began. The
  // start is read from the clock because opening may already have moved it.
  EXPECT_EQ(link.send("x").error, "Printer stopped responding - power-cycle and retry.");
  EXPECT_GE(link.clock.now() - started, 8s);
  EXPECT_LT(link.clock.now() - started, 8s + 50ms);

  // The late reply of the timed-out command does not answer the next one.
  const std::int64_t lateID = idOf(link.ble.writes.back());
  // The stale reply is delivered first. A transport that took whatever came next would return
  // "late". lateID is captured by value, as writes.back() is the new command's frame by the time
  // this runs.
  link.ble.printer = [&link, lateID](const QByteArray& frame) {
    link.ble.notify(replyFrame("{\"id\":" + std::to_string(lateID) + ",\"result\":\"late\"}"));
    link.ble.notify(replyFrame("{\"id\":" + std::to_string(idOf(frame)) + ",\"result\":\"mine\"}"));
  };
  EXPECT_EQ((*link.send("y").value)["result"], "mine");

  // An answered command's time limit does not reach into the next command.
  link.ble.printer = echoingPrinter(link.ble);
  ASSERT_TRUE(link.send("a").value);
  link.ble.printer = nullptr;
  // Seven seconds lie within the eight allowed to this command, so it must still be waiting and
  // must accept the answer that comes then.
  const auto second = start(link.transport->sendCommand("b", {}));
  link.clock.advance(7s);
  EXPECT_FALSE(second->finished);
  link.ble.notify(
      replyFrame("{\"id\":" + std::to_string(idOf(link.ble.writes.back())) + ",\"result\":2}"));
  link.clock.settle();
  ASSERT_TRUE(second->value);
  EXPECT_EQ((*second->value)["result"], 2);
}

TEST(BLETransport, ASecondCommandWaitsForTheFirst) {
  BLELink link;
  ASSERT_TRUE(link.open().value);
  link.ble.printer = nullptr;
  // Answers the command at the given position in writes, then settles the clock so that the
  // waiting coroutine, and any command it was holding up, can go on. at() throws if that write was
  // not made.
  const auto answer = [&link](std::size_t write, const std::string& result) {
    link.ble.notify(replyFrame("{\"id\":" + std::to_string(idOf(link.ble.writes.at(write))) +
                               ",\"result\":\"" + result + "\"}"));
    link.clock.settle();
  };

  // Both commands are started before either is answered. After a second there may be one write;
  // its answer is what lets the second command out.
  const auto status = start(link.transport->sendCommand("get-status", {}));
  const auto cancel = start(link.transport->sendCommand("cancel-job", {}));
  link.clock.advance(1s);
  ASSERT_EQ(link.ble.writes.size(), 1u);
  answer(0, "status");
  ASSERT_EQ(link.ble.writes.size(), 2u);
  EXPECT_EQ(json::Value::parse(commandJSON(link.ble.writes[1]))["method"], "cancel-job");
  answer(1, "cancelled");
  ASSERT_TRUE(status->value && cancel->value);
  EXPECT_EQ((*status->value)["result"], "status");
  EXPECT_EQ((*cancel->value)["result"], "cancelled");

  // An upload lets commands in between its chunks, from its progress callback or not.
  link.ble.writes.clear();
  link.ble.printer = echoingPrinter(link.ble);
  // The upload awaits this callback, and the callback needs a turn of its own to send a command.
  // If the upload kept its turn while reporting progress, each would wait for the other.
  const auto query = [&link](double) -> QCoro::Task<void> {
    co_await link.transport->sendCommand("get-status", {});
  };
  const auto upload = start(finished(link.transport->uploadData(QByteArray(1000, 'u'), 7, query)));
  const auto other = start(link.transport->sendCommand("cancel-job", {}));
  link.clock.advance(1s);
  ASSERT_TRUE(upload->value) << upload->error.value_or("");
  ASSERT_TRUE(other->value);
  std::string kinds;
  // A command's JSON begins with a brace, while a chunk begins with the number 7 given to
  // uploadData. That tells c from d.
  for (const QByteArray& frame : link.ble.writes)
    kinds += commandJSON(frame).starts_with("{") ? 'c' : 'd';
  // 1000 bytes make three chunks, each followed by a get-status from the callback, and cancel-job
  // is the seventh write. The exact order is left open, apart from the chunk that was started
  // first.
  EXPECT_EQ(kinds.size(), 7u);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'd'), 3);
  EXPECT_EQ(kinds[0], 'd');
}

TEST(BLETransport, ClosingAndLosingTheLinkFailWhatWaits) {
  BLELink link;
  ASSERT_TRUE(link.open().value);
  int lost = 0;
  link.transport->onDisconnect = [&lost] { ++lost; };
  link.ble.printer = nullptr;

  struct Case {
    std::function<void()> happen;
    std::string error;
    int lost;
  };
  // The cases share one link, so their order matters. After a lost connection the transport still
  // accepts a command, which then fails with the text of its own event. After close() it refuses
  // everything, so that case has to come last. lost is how often onDisconnect must fire; closing
  // from this side does not count as a loss.
  const std::vector<Case> cases = {
      {[&] { link.ble.disconnect(); }, "Receive error: BLE disconnected", 1},
      {[&] { link.ble.disconnect("Connection timed out"); }, "Receive error: Connection timed out",
       1},
      {[&] { link.ble.changeState(BLEAdapterState::poweredOff); },
       "Failed to open printer: Bluetooth unavailable (state 4)", 1},
      {[&] { link.transport->close(); }, "Send error: BLE transport closed", 0},
  };
  for (const Case& c : cases) {
    lost = 0;
    const auto pending = start(link.transport->sendCommand("x", {}));
    link.clock.advance(1s);
    c.happen();
    link.clock.settle();
    EXPECT_EQ(pending->error.value_or("no failure"), c.error);
    EXPECT_EQ(lost, c.lost) << c.error;
    // Set directly rather than through changeState, which undoes the powered-off case without
    // reporting a further state change.
    link.ble.state = BLEAdapterState::poweredOn;
  }
  EXPECT_EQ(link.ble.cancelledConnections, 1);
  link.ble.disconnect();  // the platform's report of the cancelled connection
  link.clock.settle();
  // The last case set lost to zero, so it stays zero if closing also silences the later report.
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(link.send("y").error, "Send error: BLE transport closed");
}

TEST(BLETransport, OpeningFailsClearlyInsteadOfHanging) {
  struct Case {
    std::string name;
    std::function<void(BLELink&)> arrange;
    std::string error;  // empty: opens
    // Least virtual time that opening should take. The check allows up to 1100 ms more, which
    // covers the cases where the adapter changes state after one second.
    std::chrono::milliseconds atLeast{0};
  };
  // Builds an arrange step in which the adapter starts out resetting and reaches the given state a
  // second later. state is copied because the scheduled change runs after this call has returned;
  // link is referenced and lives through the loop pass.
  const auto later = [](BLEAdapterState state) {
    return [state](BLELink& link) {
      link.ble.state = BLEAdapterState::resetting;
      link.clock.schedule(1s, [&link, state] { link.ble.changeState(state); });
    };
  };
  // Two cases depend on the order of the harness's characteristic list: its second entry is the
  // notify characteristic, without which opening fails, and its last is FF03, which opening can do
  // without. A final adapter state ends the wait at once, while a missing answer costs the full 20
  // seconds.
  const std::vector<Case> cases = {
      {"no adapter", [](BLELink& l) { l.ble.state = BLEAdapterState::unsupported; },
       "Failed to open printer: Bluetooth unavailable (state 2)"},
      {"off", [](BLELink& l) { l.ble.state = BLEAdapterState::poweredOff; },
       "Failed to open printer: Bluetooth unavailable (state 4)"},
      {"resetting then off", later(BLEAdapterState::poweredOff),
       "Failed to open printer: Bluetooth unavailable (state 4)"},
      {"resetting then on", later(BLEAdapterState::poweredOn), ""},
      {"stuck resetting", [](BLELink& l) { l.ble.state = BLEAdapterState::resetting; },
       "Failed to open printer: Bluetooth did not turn on in time", 20s},
      {"connection never completes", [](BLELink& l) { l.ble.answersConnect = false; },
       "Failed to open printer: BLE connect timed out", 20s},
      {"connection refused", [](BLELink& l) { l.ble.connectError = "Peer refused"; },
       "Failed to open printer: Peer refused"},
      {"no service", [](BLELink& l) { l.ble.hasService = false; },
       "Failed to open printer: BLE service FF00 not found"},
      {"no notify characteristic",
       [](BLELink& l) { l.ble.characteristics.erase(l.ble.characteristics.begin() + 1); },
       "Failed to open printer: BLE characteristics not found"},
      {"notify refused", [](BLELink& l) { l.ble.notifyError = "Not permitted"; },
       "Failed to open printer: Not permitted"},
      {"no secondary notify", [](BLELink& l) { l.ble.characteristics.pop_back(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BLELink link;
    c.arrange(link);
    ::testing::internal::CaptureStdout();
    const auto opened = link.open();
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(opened.error.value_or(""), c.error);
    // A new BLELink has its clock at zero, so the current time is the time opening took.
    EXPECT_GE(link.clock.now().time_since_epoch(), c.atLeast);
    EXPECT_LT(link.clock.now().time_since_epoch(), c.atLeast + 1100ms);
    if (c.error.empty()) {
      EXPECT_THAT(log, HasSubstr("[Glimra BLE] connected maxWriteLength=512"));
      // Sending a command shows that the opened transport works, also when FF03 is missing.
      EXPECT_EQ(link.send("x").error, std::nullopt);
    }
    if (c.name == "no secondary notify") {
      EXPECT_THAT(log, HasSubstr("[Glimra BLE] FF03 notify characteristic not found"));
    }
    if (c.name == "resetting then on") {
      EXPECT_THAT(log, HasSubstr("[Glimra BLE] characteristic uuid=FF02 "
                                 "properties=writeWithoutResponse,write\n"));
      EXPECT_THAT(log, HasSubstr("[Glimra BLE] discovered write=FF02 notify=FF01 "
                                 "secondaryNotify=FF03\n"));
      EXPECT_THAT(log, HasSubstr("[Glimra BLE] notify enabled uuid=FF03 isNotifying=true\n"));
    }
  }
}

TEST(BLETransport, OpeningFindsThePrinterByAddressOrByScan) {
  const char* a = "AA:00:00:00:00:0A";
  const char* b = "AA:00:00:00:00:0B";
  struct Case {
    std::optional<std::string> filter;
    // Addresses the adapter can hand out without having to scan. An empty set stands for none, and
    // nullopt sets no restriction.
    std::optional<std::set<std::string>> retrievable;
    std::string connectedTo;  // empty: not found
    bool scanned;
  };
  const std::vector<Case> cases = {
      {std::string(b), std::nullopt, b, false},
      {std::nullopt, std::nullopt, a, true},               // first by name
      {std::string("printer-1"), std::nullopt, "", true},  // not an address: no such printer
      {std::string("AA:00:00:00:00:0C"), std::set<std::string>{}, "", true},
      {std::string(b), std::set<std::string>{}, "", true},  // seen but not reachable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.value_or("none"));
    BLELink link;
    link.ble.retrievable = c.retrievable;
    // B is advertised before A, so connecting to A without a filter shows that the choice does not
    // follow the order of arrival.
    link.ble.advertisements = {{b, "RevOdu B", std::nullopt}, {a, "RevOdu A", std::nullopt}};
    const auto opened = link.open(c.filter);
    if (c.connectedTo.empty()) {
      EXPECT_EQ(opened.error, "RevOdu printer not found. Check the USB cable and try again.");
    } else {
      EXPECT_TRUE(opened.value) << opened.error.value_or("");
      EXPECT_EQ(link.ble.retrieved.back(), c.connectedTo);
    }
    EXPECT_EQ(!link.ble.scansStarted.empty(), c.scanned);
    // A scan takes its full 15 seconds even when printers were heard early, as a later one might
    // still come first by name.
    if (c.scanned) EXPECT_EQ(link.clock.now().time_since_epoch(), 15s);
  }
}

}  // namespace
}  // namespace glimra::testing

/*
 * Runs the USB printer transport on scripted pipes and a virtual clock. Harness builds the
 * transport around a ScriptedPipes object and keeps a pointer to it, so a test can queue replies
 * and acknowledgements and afterwards look at the packets written. Harness::run starts a task and
 * moves the clock until it has a result or an exception. Scripts must be queued before the task
 * runs, because an empty reply queue acts as a transfer timeout, whereas an empty acknowledgement
 * queue answers OK.
 */
#include "printer/revodu_usb_transport.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <deque>
#include <mutex>

#include "printer/print_transport_error.h"
#include "printer/usb_packets.h"
#include "support/virtual_clock.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;

// Pipes that answer from a script. Replies may be functions of the command just written,
// so they can echo its id.
class ScriptedPipes final : public UsbPipes {
 public:
  using Reply = std::function<QByteArray(const json::Value& command)>;

  // The tests fill and read these queues without the lock, which relies on no command or upload
  // being in progress at that moment.
  std::deque<Reply> jsonReplies;
  std::deque<QByteArray> acks;
  std::vector<QByteArray> dataPackets;

  void writeJson(const QByteArray& bytes, Timeout) override {
    const std::lock_guard lock(mutex_);
    EXPECT_TRUE(bytes.startsWith("cmd json\n"));
    // The prefix "cmd json\n" is 9 bytes long; the rest is the command. It is kept so that the
    // next reply can be built from its id.
    lastCommand_ = json::Value::parse(bytes.mid(9).toStdString());
  }
  QByteArray readJson(int, Timeout) override {
    const std::lock_guard lock(mutex_);
    if (jsonReplies.empty()) throw UsbTransferError("USB transfer timed out");
    const Reply reply = jsonReplies.front();
    // Each scripted reply serves one read. A test can therefore tell how often the transport read
    // by how many replies it queued.
    jsonReplies.pop_front();
    return reply(lastCommand_);
  }
  void writeData(const QByteArray& bytes, Timeout) override {
    const std::lock_guard lock(mutex_);
    dataPackets.push_back(bytes);
  }
  QByteArray readData(int, Timeout) override {
    const std::lock_guard lock(mutex_);
    if (acks.empty()) return "OK";
    QByteArray ack = acks.front();
    acks.pop_front();
    return ack;
  }
  void abortAll() override {}

 private:
  std::mutex mutex_;
  json::Value lastCommand_;
};

ScriptedPipes::Reply echo(const std::string& extra = "") {
  return [extra](const json::Value& command) {
    // The bytes before the brace make the reader find the start of the JSON by itself. extra goes
    // in right after the id and has to bring its own leading comma.
    return QByteArray::fromStdString("\x01garbage{\"id\":" + command["id"].dump() + extra +
                                     ",\"result\":{}}");
  };
}

// Keeps the pointer, not a copy of the text, so the text has to live until the reply has been
// read.
ScriptedPipes::Reply fixed(const char* text) {
  return [text](const json::Value&) { return QByteArray(text); };
}

struct Harness {
  testing::VirtualClock clock;
  // Points into the object that transport owns, so it is valid as long as transport is. clock is
  // declared first and thus destroyed after transport, which was given a reference to it.
  ScriptedPipes* pipes;
  std::shared_ptr<RevOduUSBTransport> transport;

  explicit Harness(std::chrono::milliseconds pause = 120ms) {
    auto owned = std::make_unique<ScriptedPipes>();
    pipes = owned.get();
    transport = std::make_shared<RevOduUSBTransport>(std::move(owned), clock,
                                                     RevOduUSBTransport::Options{10s, pause});
  }

  // Runs a task to its end, moving virtual time on while it waits.
  template <class T>
  T run(QCoro::Task<T> task) {
    // An optional cannot hold void, so tasks without a result are wrapped below to return true.
    std::optional<T> result;
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<void> {
      try {
        result = co_await std::move(task);
      } catch (...) {
        error = std::current_exception();
      }
    };
    // The task is held in a variable while the loop moves time on in steps of 10 ms. The loop ends
    // when the wrapper has stored a result or an exception.
    auto running = wrapper();
    while (!result && !error) clock.advance(10ms);
    if (error) std::rethrow_exception(error);
    return *result;
  }
};

// Success comes back as "no failure", so a command that should have failed shows up as a plain
// text mismatch.
std::string failureOf(Harness& h, QCoro::Task<json::Value> task) {
  try {
    h.run(std::move(task));
    return "no failure";
  } catch (const std::exception& error) {
    return error.what();
  }
}

TEST(UsbTransport, RepliesAreMatchedByIdAndStaleOnesSkipped) {
  Harness h;
  h.pipes->jsonReplies = {echo()};
  const json::Value reply =
      h.run(h.transport->sendCommand("get-prop", json::Value::array({"serial-number"})));
  EXPECT_TRUE(reply.contains("result"));

  // A reply without an id is accepted, and the next case shows that an id written as a string
  // matches too.
  h.pipes->jsonReplies = {fixed(R"({"result":1})")};
  EXPECT_EQ(h.run(h.transport->sendCommand("x", {}))["result"], 1);

  h.pipes->jsonReplies = {[](const json::Value& c) {
    return QByteArray::fromStdString(R"({"id":")" + std::to_string(c["id"].get<int>()) +
                                     R"(","ok":1})");
  }};
  EXPECT_EQ(h.run(h.transport->sendCommand("x", {}))["ok"], 1);

  // Three replies with foreign ids are skipped and the fourth may still match. When the fourth is
  // foreign as well, the command gives up without a fifth read.
  h.pipes->jsonReplies = {fixed(R"({"id":-1})"), fixed(R"({"id":-2})"), fixed(R"({"id":-3})"),
                          echo()};
  EXPECT_TRUE(h.run(h.transport->sendCommand("x", {})).contains("result"));

  h.pipes->jsonReplies = {fixed(R"({"id":-1})"), fixed(R"({"id":-2})"), fixed(R"({"id":-3})"),
                          fixed(R"({"id":-4})")};
  EXPECT_EQ(failureOf(h, h.transport->sendCommand("x", {})),
            "Receive error: No matching JSON response");
}

TEST(UsbTransport, ReplyFailures) {
  Harness h;
  // One reply is queued per case. A second read would report a timeout instead, so these messages
  // also show that an unreadable reply is not retried. Text that is not whole UTF-8 is shown as
  // <binary> rather than copied into the message.
  const std::pair<const char*, std::string> cases[] = {
      {"", "Receive error: Empty response"},
      {"no braces", "Unexpected printer response: No JSON object in response"},
      {"{\"id\":", "Unexpected printer response: {\"id\":"},
      {"{\xff\xfe", "Unexpected printer response: <binary>"},
      // cut short inside a character
      {"{\"a\":\"\xe6\x9c", "Unexpected printer response: <binary>"},
      {"{\xc3", "Unexpected printer response: <binary>"},
  };
  for (const auto& [bytes, message] : cases) {
    h.pipes->jsonReplies = {fixed(bytes)};
    EXPECT_EQ(failureOf(h, h.transport->sendCommand("x", {})), message) << bytes;
  }
  // Nesting deeper than the reader takes is refused before anything writes the reply out.
  const std::string deep = "{\"a\":" + std::string(300, '[') + std::string(300, ']') + "}";
  h.pipes->jsonReplies = {fixed(deep.c_str())};
  EXPECT_EQ(failureOf(h, h.transport->sendCommand("x", {})),
            "Unexpected printer response: " + deep);
  h.pipes->jsonReplies = {};
  EXPECT_EQ(failureOf(h, h.transport->sendCommand("x", {})), "USB transfer timed out");
}

TEST(UsbTransport, UploadChunksProgressAndPauses) {
  Harness h;
  std::vector<double> progress;
  std::vector<Clock::TimePoint> times;
  const auto record = [&](double fraction) -> QCoro::Task<void> {
    progress.push_back(fraction);
    times.push_back(h.clock.now());
    co_return;
  };
  const auto upload = [&](QByteArray data) -> QCoro::Task<bool> {
    co_await h.transport->uploadData(std::move(data), 0x01020304, record);
    co_return true;
  };

  // 4071 bytes fill one packet exactly: the header line takes 21 bytes, the number 4, and together
  // that is 4096. EXTLEN counts the number as well, so it reads 4075. The number 0x01020304 is
  // sent lowest byte first.
  h.run(upload(QByteArray(4071, 'a')));
  ASSERT_EQ(h.pipes->dataPackets.size(), 1u);
  EXPECT_EQ(h.pipes->dataPackets[0].size(), 4096);
  EXPECT_TRUE(
      h.pipes->dataPackets[0].startsWith(QByteArray("cmd data EXTLEN=4075\n\x04\x03\x02\x01", 25)));
  EXPECT_EQ(progress, (std::vector<double>{1.0}));

  progress.clear();
  times.clear();
  h.pipes->dataPackets.clear();
  // One byte more needs a second packet, with EXTLEN 1 + 4 = 5. The default pause of 120 ms must
  // lie between the two progress reports.
  h.run(upload(QByteArray(4072, 'b')));
  ASSERT_EQ(h.pipes->dataPackets.size(), 2u);
  EXPECT_TRUE(h.pipes->dataPackets[1].startsWith("cmd data EXTLEN=5\n"));
  EXPECT_EQ(progress, (std::vector<double>{4071.0 / 4072, 1.0}));
  EXPECT_GE(times[1] - times[0], 120ms);

  progress.clear();
  h.pipes->dataPackets.clear();
  // An empty file ends without a packet, a progress report or an error.
  h.run(upload(QByteArray()));
  EXPECT_TRUE(h.pipes->dataPackets.empty());
  EXPECT_TRUE(progress.empty());
}

TEST(UsbTransport, AcknowledgementRules) {
  // OK counts in either case and anywhere in the text, even after "ERROR", but rpt_err overrules
  // it. Blanks and line ends are trimmed from the text shown. An ack that is not whole UTF-8 fails
  // even when it starts with OK.
  const std::pair<QByteArray, std::string> cases[] = {
      {"ok", ""},
      {"ERROR but OK", ""},
      {"Transfer OK\r\n", ""},
      {" ERR \n", "Printer rejected data chunk: ERR"},
      {"Transfer done", "Printer rejected data chunk: Transfer done"},
      {"OK rpt_err 5", "Printer rejected data chunk: device error event: OK rpt_err 5"},
      {"READY", "Printer rejected data chunk: missing OK ack: READY"},
      // Text that is not whole UTF-8 reads as no text at all.
      {"\x3D\x4F\xCC", "Printer rejected data chunk: missing OK ack: "},
      {"OK\xE2\x82", "Printer rejected data chunk: missing OK ack: "},
      {"ER\xFF", "Printer rejected data chunk: missing OK ack: "},
  };
  for (const auto& [ack, message] : cases) {
    try {
      checkUsbChunkAck(ack);
      // Reached when the ack was accepted, so the expected message must be empty here.
      EXPECT_EQ(message, "") << ack.toStdString();
    } catch (const PrintTransportError& error) {
      EXPECT_EQ(error.what(), message) << ack.toStdString();
    }
  }
  Harness h(0ms);
  // 9000 bytes need three packets. The second gets an empty ack, which counts as no answer, so the
  // third must not be sent.
  h.pipes->acks = {"OK", ""};
  const auto upload = [&]() -> QCoro::Task<bool> {
    co_await h.transport->uploadData(QByteArray(9000, 'c'), 1,
                                     [](double) -> QCoro::Task<void> { co_return; });
    co_return true;
  };
  try {
    h.run(upload());
    FAIL();
  } catch (const PrintTransportError& error) {
    EXPECT_STREQ(error.what(), "Receive error: No ack received for chunk");
  }
  EXPECT_EQ(h.pipes->dataPackets.size(), 2u);
}

}  // namespace
}  // namespace glimra

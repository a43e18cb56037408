// A Cancel the user presses reaches the printer over the real links, with their own turns
// and threads, even though the job's link is closed as soon as the job ends.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QElapsedTimer>
#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "ble_link_harness.h"
#include "platform/base64.h"
#include "printer/revodu_client.h"
#include "printer/revodu_usb_transport.h"
#include "printer/usb_packets.h"
#include "printer/usb_pipes.h"
#include "support/event_wait.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCanceled = "Print job canceled.";

PrintJobRequest printOnlyJob(qsizetype jpegBytes) {
  PrintJobRequest job;
  job.settings = {.sheetHeightMM = 152.4, .printOnly = true, .sheetCopies = 1};
  job.renderedJPGBase64 = base64Encode(QByteArray(jpegBytes, 'J'));
  return job;
}

// What the printer answers to a command: idle until its job is confirmed, then printing
// until it is told to cancel.
json::Value printerReply(const json::Value& command, bool& printing) {
  const std::string method = command.value("method", "");
  json::Value result = json::Value::object();
  if (method == "get-prop") {
    result = printing ? json::Value::array({"40", "3018", "::0"})
                      : json::Value::array({"20", "2000", "::0"});
  } else if (method == "print_job" || method == "print-job") {
    result = {{"job-id", 42}};
  } else if (method == "get-job-info") {
    result = {{"job-state", 3}, {"job-sub-state", 3018}};
  } else if (method == "confirm_job") {
    printing = true;
  } else if (method == "cancel-job") {
    printing = false;
  }
  return {{"id", command["id"]}, {"result", result}};
}

// Runs the job and closes its link the moment the job ends, as the print queue does.
QCoro::Task<std::string> submitThenClose(RevOduClient& client, PrintTransport& link,
                                         PrintJobRequest job, RevOduClient::EventCallback onEvent) {
  std::exception_ptr failure;
  std::string printerJobID;
  try {
    printerJobID = co_await client.submitJob(std::move(job), std::move(onEvent));
  } catch (...) {
    failure = std::current_exception();
  }
  link.close();
  if (failure) std::rethrow_exception(failure);
  co_return printerJobID;
}

// The commands and data chunks as the printer took them, with "close" where the link was
// closed: the cancel is told once, before the close, and no chunk follows it.
void expectCancelBeforeClose(const std::vector<std::string>& wire) {
  const auto cancel = std::find(wire.begin(), wire.end(), "cancel-job");
  const auto close = std::find(wire.begin(), wire.end(), "close");
  ASSERT_TRUE(cancel != wire.end()) << "the printer was never told";
  EXPECT_TRUE(cancel < close) << "the link was closed first";
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "cancel-job"), 1);
  EXPECT_TRUE(std::find(cancel, wire.end(), "data") == wire.end())
      << "a chunk went after the cancel";
}

// ---------------------------------------------------------------------------------------
// Bluetooth LE: the fake radio under the real link, whose commands and chunks take turns.

struct BLEJob : BLELink {
  std::unique_ptr<RevOduClient> client;
  bool printing = false;
  std::function<bool(const std::string& method)> leavesUnanswered;
  std::optional<json::Value> unanswered;
  std::shared_ptr<Outcome<std::string>> outcome;

  BLEJob() {
    ble.printer = [this](const QByteArray& frame) { answer(frame); };
    open();
    client = std::make_unique<RevOduClient>(transport, clock);
  }

  static std::string methodOf(const QByteArray& frame) {
    const auto command = json::Value::parse(commandJSON(frame), nullptr, false);
    return command.is_object() ? command.value("method", "") : "data";
  }

  void answer(const QByteArray& frame) {
    const auto command = json::Value::parse(commandJSON(frame), nullptr, false);
    if (!command.is_object()) return;  // a data chunk, which the printer does not answer
    if (leavesUnanswered && leavesUnanswered(command.value("method", ""))) {
      unanswered = command;
      return;
    }
    ble.notify(replyFrame(printerReply(command, printing).dump()));
  }

  void answerHeld() {
    if (const auto command = std::exchange(unanswered, std::nullopt)) {
      ble.notify(replyFrame(printerReply(*command, printing).dump()));
    }
  }

  void start(PrintJobRequest job) {
    outcome = testing::start(submitThenClose(*client, *transport, std::move(job), {}));
  }

  // Virtual time moves on until the moment comes; whether it came.
  bool runUntil(const std::function<bool()>& moment) {
    for (auto waited = 0ms; !moment() && waited < 2min; waited += 10ms) clock.advance(10ms);
    return moment();
  }

  bool finish() {
    return runUntil([this] { return outcome->finished; });
  }

  // The writes in order, then the close: a closed link refuses to write anything more.
  std::vector<std::string> wireWithClose() const {
    std::vector<std::string> named;
    for (const QByteArray& frame : ble.writes) named.push_back(methodOf(frame));
    named.push_back("close");
    return named;
  }
};

TEST(CancelReachesPrinter, OverBluetoothWhateverTheLinkIsDoing) {
  struct Case {
    const char* moment;
    std::function<void(BLEJob&)> arrange;
    std::function<bool(BLEJob&)> reached;
    std::function<void(BLEJob&)> afterCancel;
  };
  const auto dataWrites = [](const BLEJob& job) {
    return std::count_if(job.ble.writes.begin(), job.ble.writes.end(),
                         [](const QByteArray& frame) { return BLEJob::methodOf(frame) == "data"; });
  };
  const Case cases[] = {
      {"a chunk's write",
       [&](BLEJob& job) {
         job.ble.holdsWrite = [&job, dataWrites](const QByteArray& frame) {
           return BLEJob::methodOf(frame) == "data" && dataWrites(job) == 2;
         };
       },
       [](BLEJob& job) { return job.ble.heldWrite.has_value(); },
       [](BLEJob& job) { job.ble.releaseHeldWrite(); }},
      {"the upload's status check",
       [](BLEJob& job) {
         job.leavesUnanswered = [&job](const std::string& method) {
           return method == "get-prop" && job.client->activeJobID().has_value();
         };
       },
       [](BLEJob& job) { return job.unanswered.has_value(); },
       [](BLEJob& job) { job.answerHeld(); }},
      {"printing, a poll's query unanswered",
       [](BLEJob& job) {
         job.leavesUnanswered = [&job](const std::string& method) {
           return method == "get-prop" && job.printing;
         };
       },
       [](BLEJob& job) { return job.unanswered.has_value(); },
       // The query is never answered: the cancel goes once its time has run out.
       [](BLEJob&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    BLEJob job;
    c.arrange(job);
    job.start(printOnlyJob(3000));
    ASSERT_TRUE(job.runUntil([&] { return c.reached(job); }));
    job.client->cancel();
    c.afterCancel(job);
    ASSERT_TRUE(job.finish());
    EXPECT_EQ(job.outcome->error, kCanceled);
    EXPECT_EQ(job.ble.cancelledConnections, 1);
    expectCancelBeforeClose(job.wireWithClose());
  }
}

// ---------------------------------------------------------------------------------------
// USB: pipes on the link's own worker threads, which a test holds at a transfer.

class UsbPrinterStandIn final : public UsbPipes {
 public:
  void holdCommand(std::string method) {
    const std::lock_guard lock(mutex_);
    heldMethod_ = std::move(method);
  }
  void holdChunk(int chunk) {
    const std::lock_guard lock(mutex_);
    heldChunk_ = chunk;
  }
  void releaseCommand() { release(heldMethod_); }
  void releaseChunk() { release(heldChunk_); }
  bool waitingAtHold() const {
    const std::lock_guard lock(mutex_);
    return waiting_ > 0;
  }
  bool closed() const {
    const std::lock_guard lock(mutex_);
    return aborted_;
  }
  std::vector<std::string> wire() const {
    const std::lock_guard lock(mutex_);
    return wire_;
  }

  void writeJson(const QByteArray& bytes, Timeout) override {
    const json::Value command = json::Value::parse(bytes.mid(9).toStdString());
    std::unique_lock lock(mutex_);
    const std::string method = command.value("method", "");
    if (heldMethod_ && *heldMethod_ == method) waitAtHold(lock, heldMethod_);
    if (aborted_) throw UsbTransferError("USB transfer aborted");
    wire_.push_back(method);
    lastCommand_ = command;
  }
  QByteArray readJson(int, Timeout) override {
    const std::lock_guard lock(mutex_);
    if (aborted_) throw UsbTransferError("USB transfer aborted");
    return QByteArray::fromStdString(printerReply(lastCommand_, printing_).dump());
  }
  void writeData(const QByteArray&, Timeout) override {
    std::unique_lock lock(mutex_);
    ++chunks_;
    if (heldChunk_ && *heldChunk_ == chunks_) waitAtHold(lock, heldChunk_);
    if (aborted_) throw UsbTransferError("USB transfer aborted");
    wire_.push_back("data");
  }
  QByteArray readData(int, Timeout) override { return "OK"; }
  void abortAll() override {
    const std::lock_guard lock(mutex_);
    if (!std::exchange(aborted_, true)) wire_.push_back("close");
    released_.notify_all();
  }

 private:
  // Waits, as a transfer on the wire does, until the test lets it finish or the link is
  // closed under it.
  template <class Hold>
  void waitAtHold(std::unique_lock<std::mutex>& lock, Hold& hold) {
    ++waiting_;
    released_.wait(lock, [&] { return !hold || aborted_; });
    --waiting_;
  }
  template <class Hold>
  void release(Hold& hold) {
    const std::lock_guard lock(mutex_);
    hold.reset();
    released_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::optional<std::string> heldMethod_;
  std::optional<int> heldChunk_;
  int waiting_ = 0;
  int chunks_ = 0;
  bool aborted_ = false;
  bool printing_ = false;
  json::Value lastCommand_;
  std::vector<std::string> wire_;
};

struct UsbJob {
  VirtualClock clock;
  UsbPrinterStandIn* printer = nullptr;
  std::shared_ptr<RevOduUSBTransport> transport;
  std::unique_ptr<RevOduClient> client;
  std::shared_ptr<Outcome<std::string>> outcome;

  UsbJob() {
    auto pipes = std::make_unique<UsbPrinterStandIn>();
    printer = pipes.get();
    transport = std::make_shared<RevOduUSBTransport>(std::move(pipes), clock);
    client = std::make_unique<RevOduClient>(transport, clock);
  }

  void start(PrintJobRequest job, RevOduClient::EventCallback onEvent = {}) {
    outcome = testing::start(submitThenClose(*client, *transport, std::move(job), onEvent));
  }

  // The window's thread goes on (and virtual time with it) until the moment comes; the cap
  // only stops a test that would hang.
  bool runUntil(const std::function<bool()>& moment) {
    QElapsedTimer waited;
    waited.start();
    while (!moment() && waited.elapsed() < kEventWaitCap.count()) clock.advance(10ms);
    return moment();
  }

  // The job has let go of its printer job: it is ending, or (were it not to wait for the
  // cancel) has ended and closed its link.
  bool jobLetGo() const { return !client->activeJobID() || printer->closed(); }
};

TEST(CancelReachesPrinter, OverUsbDuringTheUpload) {
  UsbJob job;
  job.printer->holdChunk(2);
  job.printer->holdCommand("cancel-job");
  job.start(printOnlyJob(3 * kUsbChunkSize));
  ASSERT_TRUE(job.runUntil([&job] { return job.printer->waitingAtHold(); }));
  job.client->cancel();
  job.printer->releaseChunk();
  ASSERT_TRUE(job.runUntil([&job] { return job.jobLetGo(); }));
  // Only now may "cancel-job" leave the command worker: a close before it would abort it.
  job.printer->releaseCommand();
  ASSERT_TRUE(job.runUntil([&job] { return job.outcome->finished; }));
  EXPECT_EQ(job.outcome->error, kCanceled);
  const auto wire = job.printer->wire();
  expectCancelBeforeClose(wire);
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "data"), 2) << "the chunk on the wire ends it";
}

TEST(CancelReachesPrinter, OverUsbWhilePrinting) {
  UsbJob job;
  job.printer->holdCommand("cancel-job");
  bool polling = false;
  // Cancel Job pressed while the job is followed: the window's thread is back at once, and
  // the poll's wait ends with it.
  job.start(printOnlyJob(1000), [&](const SidecarCLIEvent& event) {
    if (polling && !job.client->isCancelled()) job.client->cancel();
    polling = polling || event.message.value_or("").starts_with("Polling job status");
  });
  ASSERT_TRUE(job.runUntil([&job] { return job.client->isCancelled() && job.jobLetGo(); }));
  job.printer->releaseCommand();
  ASSERT_TRUE(job.runUntil([&job] { return job.outcome->finished; }));
  EXPECT_EQ(job.outcome->error, kCanceled);
  expectCancelBeforeClose(job.printer->wire());
}

}  // namespace
}  // namespace glimra::testing

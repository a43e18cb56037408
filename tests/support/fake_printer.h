#pragma once

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/json.h"
#include "printer/print_transport.h"
#include "printer/turn_queue.h"

namespace glimra::testing {

// How the fake printer fails one command or upload on cue.
enum class Fault { none, timeout, sendFailed };

// What the printer reports for one status query, and for the job-info query of the same
// cycle. Values are JSON as the printer would send them, so tests can send numbers where
// texts belong, blanks around codes, and other oddities.
struct PrinterFrame {
  json::Value state = "20";
  json::Value subState = "2000";
  json::Value alerts = "::0";
  std::optional<json::Value> jobInfo;  // the reply's "result"; absent: a record of job-state 3
  Fault statusFault = Fault::none;
  Fault jobInfoFault = Fault::none;

  static PrinterFrame idle();
  static PrinterFrame asleep();
  static PrinterFrame busy(int subState, std::optional<json::Value> jobInfo = std::nullopt);
  static PrinterFrame paused(std::string alerts, int subState = 3017);
  static PrinterFrame error(int subState, std::string alerts = "::0");
  // A status query that runs out of time (the link's 8 s), and a job record that does.
  static PrinterFrame statusTimeout();
  PrinterFrame withJobInfoFault(Fault fault) const;
};

// A job record as the printer sends it.
json::Value jobRecord(int jobState, int jobSubState = 0, json::Value more = json::Value::object());

// A scripted printer behind the transport interface, in virtual time. It stands at
// `standing` until a job has all its files (the print image uploaded, and a print-only job
// confirmed) or a test calls startScript(); from then on every status query takes the next
// frame of the script, and the last frame stays. It accepts jobs and uploads, answers
// "cancel-job" by playing `cancelFrames`, fails commands on cue, and records everything.
// Like a real link it has one command or chunk in flight at a time, the others waiting
// their turn, and refuses everything once closed.
class FakePrinter final : public PrintTransport {
 public:
  struct Command {
    std::string method;
    json::Value params;
    std::optional<json::Value> extra;
    json::Value envelope;
  };
  struct Upload {
    std::uint32_t jobID = 0;
    QByteArray data;  // what arrived, without the job-ID prefix of each chunk
    int chunks = 0;
    bool complete = false;
  };

  FakePrinter(Clock& clock, bool ble);

  using PrintTransport::sendCommand;
  bool isBLE() const override { return ble_; }
  QCoro::Task<json::Value> sendCommand(std::string method, json::Value params,
                                       std::optional<json::Value> extra) override;
  QCoro::Task<void> uploadData(QByteArray data, std::uint32_t jobID,
                               UploadProgress progress) override;
  void close() override { closed_ = true; }

  // Frames for the next job; they play once its files are in (or from startScript()).
  void script(std::vector<PrinterFrame> frames);
  void startScript() { scriptRunning_ = true; }
  // The next `method` command fails this way; several queue up in order.
  void failNext(const std::string& method, Fault fault);
  // The next upload fails this way as its `chunk`-th chunk (from 1) is sent, after the ones
  // before it arrived; several queue up in order, one per upload (Fault::none for one that
  // goes through).
  void failUpload(Fault fault, int chunk = 1);

  // Everything the printer was sent, in order, and its "method" names alone.
  const std::vector<Command>& commands() const { return commands_; }
  std::vector<std::string> methods() const;
  const std::vector<Upload>& uploads() const { return uploads_; }
  bool closed() const { return closed_; }
  // The commands that came once the link was closed, and so never reached the printer.
  const std::vector<std::string>& refusedAfterClose() const { return refused_; }

  PrinterFrame standing = PrinterFrame::idle();
  std::vector<PrinterFrame> cancelFrames{PrinterFrame::busy(3006, jobRecord(8))};
  json::Value jobReply;        // reply to a job request; default: {"result": {"job-id": 42}}
  json::Value jobIDListReply;  // default: {"result": {"job-id-list": []}}
  std::uint32_t jobID = 42;
  qsizetype chunkSize = 64 * 1024;
  Clock::Duration chunkDelay{0};   // time each chunk takes on the wire
  Clock::Duration answerDelay{0};  // time each command takes to be answered
  Clock::Duration timeoutAfter = std::chrono::seconds(8);
  std::function<void(const Command&)> onCommand;  // runs when a command arrives
  std::function<void(double)> onChunk;            // runs when a chunk has arrived
  // Answers a command in place of the script when it gives a reply (without its "id"), so
  // tests can send property replies of any shape. Faults on cue still come first.
  std::function<std::optional<json::Value>(const Command&)> answer;

 private:
  json::Value reply(const Command& command);
  const PrinterFrame& nextStatusFrame();
  Fault takeFault(const std::string& method);
  QCoro::Task<void> fail(Fault fault);
  void startWhenFilesAreIn();

  Clock& clock_;
  bool ble_;
  bool closed_ = false;
  bool scriptRunning_ = false;
  bool awaitingConfirm_ = false;
  int expectedUploads_ = 0;
  int completedUploads_ = 0;
  std::vector<PrinterFrame> script_;
  std::size_t nextFrame_ = 0;
  std::optional<PrinterFrame> cycleFrame_;  // the frame of the latest status query
  std::map<std::string, std::deque<Fault>> faults_;
  struct UploadFault {
    Fault fault = Fault::none;
    int chunk = 0;
  };
  std::deque<UploadFault> uploadFaults_;
  std::vector<Command> commands_;
  std::vector<Upload> uploads_;
  std::vector<std::string> refused_;
  TurnQueue turns_;
};

}  // namespace glimra::testing

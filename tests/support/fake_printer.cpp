/*
 * Answers a print client from scripted frames. A command waits for its turn, is recorded, then
 * fails on cue or gets a JSON reply. Each get-prop picks a frame, and get-job-info answers from
 * that same frame, so both describe one moment. A job request sets how many uploads to expect;
 * uploads and confirm_job then each check whether the script may start, and until it does the
 * standing frame is reported.
 */
#include "support/fake_printer.h"

#include "printer/command_envelope.h"
#include "printer/print_transport_error.h"

namespace glimra::testing {
namespace {

bool isJobRequest(const std::string& method) {
  return method == "print_job" || method == "print-job" || method == "combo-job";
}

// The files a combined job announces: one per sub-request with a size above 0.
int filesOf(const json::Value& subRequests) {
  int files = 0;
  for (const auto& request : subRequests) {
    const auto& params = request["params"];
    // A missing size counts as 0, so sub-requests sized 500, 0 and unset announce one file.
    if (params.value("file-size", 0) > 0) ++files;
  }
  return files;
}

json::Value withID(const json::Value& envelope, json::Value body) {
  body["id"] = envelope["id"];
  return body;
}

}  // namespace

PrinterFrame PrinterFrame::idle() {
  return {};
}

PrinterFrame PrinterFrame::asleep() {
  PrinterFrame frame;
  frame.state = "30";
  frame.subState = "4002";
  return frame;
}

PrinterFrame PrinterFrame::busy(int subState, std::optional<json::Value> jobInfo) {
  PrinterFrame frame;
  frame.state = "40";
  frame.subState = std::to_string(subState);
  frame.jobInfo = std::move(jobInfo);
  return frame;
}

PrinterFrame PrinterFrame::paused(std::string alerts, int subState) {
  PrinterFrame frame = busy(subState);
  frame.alerts = std::move(alerts);
  return frame;
}

PrinterFrame PrinterFrame::error(int subState, std::string alerts) {
  PrinterFrame frame;
  frame.state = "60";
  frame.subState = std::to_string(subState);
  frame.alerts = std::move(alerts);
  return frame;
}

PrinterFrame PrinterFrame::statusTimeout() {
  PrinterFrame frame;
  frame.statusFault = Fault::timeout;
  return frame;
}

PrinterFrame PrinterFrame::withJobInfoFault(Fault fault) const {
  PrinterFrame frame = *this;
  frame.jobInfoFault = fault;
  return frame;
}

json::Value jobRecord(int jobState, int jobSubState, json::Value more) {
  json::Value record = {{"job-state", jobState}, {"job-sub-state", jobSubState}};
  // Copied last, so an entry in `more` replaces a state of the same name.
  for (const auto& [key, value] : more.items()) record[key] = value;
  return record;
}

FakePrinter::FakePrinter(Clock& clock, bool ble) : clock_(clock), ble_(ble) {
  // Built once here: changing jobID later alters the default job record but not this reply.
  jobReply = {{"result", {{"job-id", jobID}}}};
  jobIDListReply = {{"result", {{"job-id-list", json::Value::array()}}}};
}

void FakePrinter::script(std::vector<PrinterFrame> frames) {
  script_ = std::move(frames);
  nextFrame_ = 0;
  // Stops playback too, so new frames wait for startScript() even if an earlier script was
  // running.
  scriptRunning_ = false;
}

void FakePrinter::failNext(const std::string& method, Fault fault) {
  faults_[method].push_back(fault);
}

void FakePrinter::failUpload(Fault fault, int chunk) {
  uploadFaults_.push_back({fault, chunk});
}

std::vector<std::string> FakePrinter::methods() const {
  std::vector<std::string> names;
  for (const auto& command : commands_) names.push_back(command.method);
  return names;
}

Fault FakePrinter::takeFault(const std::string& method) {
  auto& queue = faults_[method];
  if (queue.empty()) return Fault::none;
  const Fault fault = queue.front();
  queue.pop_front();
  return fault;
}

// Always throws, so callers rule out Fault::none first. A timeout passes on the clock before it is
// thrown.
QCoro::Task<void> FakePrinter::fail(Fault fault) {
  if (fault == Fault::timeout) {
    co_await clock_.sleep(timeoutAfter);
    throw PrintTransportError::timeout();
  }
  const std::string text = "fake link failure";
  throw PrintTransportError::sendFailed(text);
}

const PrinterFrame& FakePrinter::nextStatusFrame() {
  if (!scriptRunning_ || script_.empty()) {
    cycleFrame_ = standing;
  } else {
    // With three frames, the fourth query and later ones get index 2 again. The frame is copied,
    // so it outlives a script() call that replaces the list.
    cycleFrame_ = script_[std::min(nextFrame_, script_.size() - 1)];
    ++nextFrame_;
  }
  return *cycleFrame_;
}

QCoro::Task<json::Value> FakePrinter::sendCommand(std::string method, json::Value params,
                                                  std::optional<json::Value> extra) {
  // Held until this coroutine ends, delays and failures included. The link may close during the
  // wait, so closed_ is checked only afterwards.
  const auto turn = co_await turns_.acquire();
  if (closed_) {
    refused_.push_back(method);
    throw PrintTransportError::sendFailed("link closed");
  }
  Command command{method, params, extra, commandEnvelope(newCommandID(), method, params, extra)};
  // Recorded before any fault is applied, so failed commands are listed as well.
  commands_.push_back(command);
  if (onCommand) onCommand(command);
  if (answerDelay > Clock::Duration::zero()) co_await clock_.sleep(answerDelay);

  Fault fault = takeFault(method);
  if (method == "get-prop") {
    // Runs even when a fault is already on cue, so a failed status query still uses up a frame.
    const PrinterFrame& frame = nextStatusFrame();
    if (fault == Fault::none) fault = frame.statusFault;
  } else if (method == "get-job-info" && fault == Fault::none && cycleFrame_) {
    fault = cycleFrame_->jobInfoFault;
  }
  if (fault != Fault::none) co_await fail(fault);
  co_return reply(command);
}

json::Value FakePrinter::reply(const Command& command) {
  const std::string& method = command.method;
  const json::Value& envelope = command.envelope;
  if (answer) {
    // Returns before the bookkeeping below: a job request answered here sets no expected uploads,
    // and a cancel-job plays no frames.
    if (auto body = answer(command)) return withID(envelope, std::move(*body));
  }
  if (method == "get-prop") {
    const PrinterFrame& frame = *cycleFrame_;
    return withID(envelope,
                  {{"result", json::Value::array({frame.state, frame.subState, frame.alerts})}});
  }
  if (method == "get-job-info") {
    const json::Value record = cycleFrame_ && cycleFrame_->jobInfo
                                   ? *cycleFrame_->jobInfo
                                   : jobRecord(3, 0, {{"job-id", jobID}});
    return withID(envelope, {{"result", record}});
  }
  if (method == "get-job-id-list") return withID(envelope, jobIDListReply);
  if (isJobRequest(method)) {
    // A combo-job needs no confirmation and waits for its announced files; the other two wait for
    // one upload and confirm_job.
    awaitingConfirm_ = method != "combo-job";
    expectedUploads_ = awaitingConfirm_ ? 1 : filesOf(command.params);
    completedUploads_ = 0;
    return withID(envelope, jobReply);
  }
  if (method == "confirm_job") {
    awaitingConfirm_ = false;
    startWhenFilesAreIn();
  }
  if (method == "cancel-job") {
    script(cancelFrames);
    // Needed because script() has just stopped playback; cancelling does not wait for files.
    startScript();
  }
  return withID(envelope, {{"result", {{"error-code", 0}}}});
}

QCoro::Task<void> FakePrinter::uploadData(QByteArray data, std::uint32_t id,
                                          UploadProgress progress) {
  if (closed_) throw PrintTransportError::sendFailed("link closed");
  uploads_.push_back({id, {}, 0, false});
  // An index rather than a reference, since another upload may grow the vector while this one is
  // suspended.
  const std::size_t index = uploads_.size() - 1;
  UploadFault fault;
  if (!uploadFaults_.empty()) {
    fault = uploadFaults_.front();
    uploadFaults_.pop_front();
  }
  qsizetype sent = 0;
  while (sent < data.size()) {
    // Counts chunks that have arrived: with fault.chunk 3, two are stored before the failure and
    // the upload stays incomplete.
    if (fault.fault != Fault::none && uploads_[index].chunks + 1 == fault.chunk) {
      co_await fail(fault.fault);
    }
    const qsizetype length = std::min(chunkSize, data.size() - sent);
    {
      // The turn covers one chunk and ends with this block, so waiting commands can go between
      // chunks and while progress runs.
      const auto turn = co_await turns_.acquire();
      if (closed_) throw PrintTransportError::sendFailed("link closed");
      if (chunkDelay > Clock::Duration::zero()) co_await clock_.sleep(chunkDelay);
      uploads_[index].data.append(data.mid(sent, length));
      ++uploads_[index].chunks;
      sent += length;
    }
    // Never divides by zero: empty data skips the loop and completes with no chunks.
    const double fraction = static_cast<double>(sent) / static_cast<double>(data.size());
    if (onChunk) onChunk(fraction);
    co_await progress(fraction);
  }
  uploads_[index].complete = true;
  ++completedUploads_;
  startWhenFilesAreIn();
}

void FakePrinter::startWhenFilesAreIn() {
  // Called after each upload and on confirm_job, so either may come last. A job expecting no files
  // does not start here.
  if (!awaitingConfirm_ && expectedUploads_ > 0 && completedUploads_ >= expectedUploads_) {
    startScript();
  }
}

}  // namespace glimra::testing

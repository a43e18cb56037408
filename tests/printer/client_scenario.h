/*
 * Lets a test submit a job to a scripted printer in virtual time and then read back what the
 * client reported. connect() must come before submit(), which hands the client a callback that
 * appends to the shared event list. The query methods only read that list, which keeps growing
 * until a test clears it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "printer/revodu_client.h"
#include "support/fake_printer.h"
#include "support/virtual_clock.h"
#include "support/virtual_time_runner.h"

namespace glimra::testing {

// A client and a scripted printer on a virtual clock, with the events the client delivered.
class ClientScenario : public ::testing::Test {
 protected:
  void connect(bool ble) {
    // Printer and client are replaced together, while the clock and the gathered events carry over
    // from an earlier connection.
    printer = std::make_shared<FakePrinter>(clock, ble);
    client = std::make_unique<RevOduClient>(printer, clock);
  }

  static PrintJobRequest request(bool printOnly, qsizetype jpegBytes = 3000) {
    PrintJobRequest job;
    job.settings = {.sheetHeightMM = printOnly ? 152.4 : 177.8,
                    .knifePressure = 42,
                    .perfKnifePressure = 53,
                    .perfDashMM = 8,
                    .perfGapMM = 0.05,
                    .printOnly = printOnly,
                    .sheetCopies = 1};
    job.renderedJPGBase64 = base64Encode(QByteArray(jpegBytes, 'J'));
    if (!printOnly) job.cutSVGBase64 = base64Encode(cutSVG());
    return job;
  }

  // The height of 504pt, at 72 points to the inch, is 7 inches or 177.8 mm, the sheet height
  // request() sets for a cutting job.
  static QByteArray cutSVG() {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="288pt" height="504pt">
<path d="M108 216 L180 216 L180 288 L108 288 Z" stroke="#000000" fill="none"/></svg>)";
  }

  Outcome<std::string> submit(PrintJobRequest job) {
    return runInVirtualTime(clock, client->submitJob(std::move(job), recorder()));
  }

  RevOduClient::EventCallback recorder() {
    return [this](const SidecarCLIEvent& event) { events.push_back(event); };
  }

  // The events in short form: "log: text", "phase upload 0.05: text", "done", ...
  std::vector<std::string> summary() const {
    std::vector<std::string> lines;
    for (const auto& e : events) {
      std::string line = e.event;
      if (e.phase) line += " " + *e.phase;
      // std::to_string writes six decimals, so 0.05 becomes 0.050000 and is cut, not rounded, to
      // 0.050.
      if (e.progress) line += " " + std::to_string(*e.progress).substr(0, 5);
      if (e.message) line += ": " + *e.message;
      if (e.jobID) line += " #" + *e.jobID;
      lines.push_back(line);
    }
    return lines;
  }

  std::vector<std::string> messages(const std::string& kind) const {
    std::vector<std::string> found;
    for (const auto& e : events) {
      if (e.event == kind) found.push_back(e.message.value_or(""));
    }
    return found;
  }

  bool logged(const std::string& text) const {
    for (const auto& e : events) {
      // An event without a message compares unequal to every text, so it needs no check of its
      // own.
      if (e.message == text) return true;
    }
    return false;
  }

  VirtualClock clock;
  std::shared_ptr<FakePrinter> printer;
  std::unique_ptr<RevOduClient> client;
  std::vector<SidecarCLIEvent> events;
};

}  // namespace glimra::testing

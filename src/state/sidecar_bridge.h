#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/uuid.h"
#include "printer/discovered_device.h"
#include "printer/sidecar_cli_event.h"
#include "printercontrol/print_controller.h"
#include "render/print_job_request.h"
#include "state/print_queue_model.h"

namespace glimra {

class AppState;
class RevOduClient;

// The print queue's dispatcher. It mirrors the printer controller's status and printer list
// into the application state, installs the state's print hooks, turns each queued job into a
// print request, and runs one worker per printer that takes that printer's jobs one after
// another: settle, wait until the printer is ready, submit, record the outcome.
//
// Lives on the main thread. It holds the state and the controller weakly; the hooks and the
// workers hold it weakly, and every step checks what it needs still exists.
class SidecarBridge final : public QObject {
  Q_OBJECT

 public:
  // Builds the print request of the sheet open in the state: copies the sheet at the call,
  // before the task's first suspension, and may draw it elsewhere while the window goes on.
  // Throws at the co_await the error (with the user's text as its message) that fails the job.
  using RequestBuilder = std::function<QCoro::Task<PrintJobRequest>(const AppState&)>;

  static constexpr std::chrono::milliseconds printerSettleDelay{3000};
  static constexpr std::chrono::milliseconds printerReadyRetryDelay{2000};

  explicit SidecarBridge(RequestBuilder buildRequest, Clock& clock = Clock::system(),
                         QObject* parent = nullptr);
  ~SidecarBridge() override;

  // Follows the controller's status and printer list from now on (the current values arrive
  // first, from the event loop), replacing any earlier attachment.
  void attach(AppState* state, PrintController* controller);

  // What a controller status means for the state. `activeSerial` names the printer whose
  // link the controller holds open; ours holds none.
  void applyPrinterStatus(const PrintController::Status& status,
                          const std::optional<std::string>& activeSerial = std::nullopt);
  void refreshDiscoveredPrinters();
  void installAppStateHooks();

  // The device picker's scan: two manual scans of the controller, one after the other.
  QCoro::Task<void> scanPrinters();

  // Builds the job's request and makes sure its printer's worker runs once it is built. A job
  // whose request is already held, or being built, keeps it: it prints the sheet as it was
  // when the user pressed Print. The job stays queued, in its preparing phase, meanwhile.
  void startJob(const Uuid& jobID);
  // Drops the job's request, so it never starts, and cancels the client that waits for or
  // runs it. The state marks the job canceled itself.
  void cancelJob(const Uuid& jobID);
  void startVisibleJob();
  void cancelVisibleJob();

  // Applies one event of a running job's printer client to the job.
  void handleEvent(const SidecarCLIEvent& event, const Uuid& jobID);

  // One printer per serial number (a USB record wins over a Bluetooth LE one), sorted by
  // name, then the printers without a serial number in their order.
  static std::vector<DiscoveredDevice> mergeDiscoveredDevices(
      const std::vector<DiscoveredDevice>& devices);
  // Advice for the newest event that names a known printer problem, or nothing.
  static std::optional<std::string> failureHint(const std::vector<JobEvent>& events);
  // "Sending 3 stickers, 2 sheet copies..."
  static std::string sendingSummaryText(std::size_t count, std::int64_t copies, bool supportsCut);

  // What the dispatcher holds, for the views' diagnostics and for tests.
  bool holdsRequest(const Uuid& jobID) const { return queueRequests_.contains(jobID); }
  bool buildsRequest(const Uuid& jobID) const { return requestsBeingBuilt_.contains(jobID); }
  bool hasWorker(const std::string& printerKey) const {
    return printerWorkers_.contains(printerKey);
  }
  std::size_t workerCount() const { return printerWorkers_.size(); }

 private:
  enum class Readiness { ready, failed, skipped };
  struct ReadinessCheck {
    Readiness readiness = Readiness::skipped;
    std::string failure;  // why a failed check failed
  };

  // Builds the request of the sheet open now and, when the job still waits for it once it is
  // built, holds it, notes its summary in the job and starts the printer's worker.
  QCoro::Task<void> prepareJob(Uuid jobID);
  // Starts the worker of the printer unless one serves it already.
  void ensureWorker(const DiscoveredDevice& printer);
  const PrintQueueJob* findJob(const Uuid& jobID) const;
  // The first queued job of this printer that still has its request.
  std::optional<PrintQueueJob> nextQueuedJob(const DiscoveredDevice& printer) const;
  // The key of the worker already serving this printer, if any.
  std::optional<std::string> workerFor(const DiscoveredDevice& printer) const;

  QCoro::Task<void> runPrinterWorker(std::string key, DiscoveredDevice printer);
  // Ends every wait before a readiness check, so each waiting job asks its printer now.
  void wakeWaitingJobs();
  QCoro::Task<ReadinessCheck> waitUntilReady(PrintQueueJob job);
  QCoro::Task<void> runJob(PrintQueueJob job);
  void failJob(const Uuid& jobID, const std::string& description);
  void forgetClient(const Uuid& jobID, const std::shared_ptr<RevOduClient>& client);

  RequestBuilder buildRequest_;
  Clock& clock_;
  QPointer<AppState> appState_;
  QPointer<PrintController> printerController_;
  QMetaObject::Connection statusConnection_;
  QMetaObject::Connection devicesConnection_;
  std::map<Uuid, PrintJobRequest> queueRequests_;
  // The jobs whose request is being built, so that a job handed out again meanwhile is not
  // drawn twice.
  std::set<Uuid> requestsBeingBuilt_;
  // Each worker by its printer key, with the printer record it was started for.
  std::map<std::string, DiscoveredDevice> printerWorkers_;
  // The client waiting for or running each job, so a cancel reaches it.
  std::map<Uuid, std::shared_ptr<RevOduClient>> activeClients_;
  // The wait before a job's next readiness check, so a cancel ends it and a printer coming
  // back cuts it short.
  std::map<Uuid, CancelToken> retryWaits_;
  int runningScans_ = 0;
};

}  // namespace glimra

// The printer worker: one printer's queued jobs, one after another.
#include <algorithm>

#include "printer/print_transport.h"
#include "printer/revodu_client.h"
#include "printer/sidecar_cli_error.h"
#include "state/app_state.h"
#include "state/sidecar_bridge.h"

using namespace std::chrono_literals;

namespace glimra {

std::optional<PrintQueueJob> SidecarBridge::nextQueuedJob(const DiscoveredDevice& printer) const {
  if (!appState_) return std::nullopt;
  for (const PrintQueueJob& job : appState_->printQueue().printQueue()) {
    if (job.status == PrintQueueStatus::queued && isSamePrinter(job.printer, printer) &&
        queueRequests_.contains(job.id)) {
      return job;
    }
  }
  return std::nullopt;
}

std::optional<std::string> SidecarBridge::workerFor(const DiscoveredDevice& printer) const {
  for (const auto& [key, served] : printerWorkers_) {
    if (isSamePrinter(served, printer)) return key;
  }
  return std::nullopt;
}

void SidecarBridge::forgetClient(const Uuid& jobID, const std::shared_ptr<RevOduClient>& client) {
  const auto it = activeClients_.find(jobID);
  if (it != activeClients_.end() && it->second == client) activeClients_.erase(it);
}

QCoro::Task<void> SidecarBridge::runPrinterWorker(std::string key, DiscoveredDevice printer) {
  const QPointer<SidecarBridge> self(this);
  bool handled = false;
  bool settle = false;  // the first job starts at once; every later one lets the printer settle
  // The job and the reason its log last told, so a printer that stays unready for the same
  // reason adds one line, not one every attempt.
  std::optional<std::pair<Uuid, std::string>> told;
  // The printer is the worker's from its readiness check through the job, and on through the
  // settle time to the next job: a details read in between would take the link a job needs.
  std::optional<PrintController::JobHold> hold;
  std::optional<PrintQueueJob> job = nextQueuedJob(printer);
  while (job) {
    if (settle) {
      co_await clock_.sleep(printerSettleDelay);
      if (!self) co_return;
      // Taken afresh: the job may have been canceled, or others queued, meanwhile.
      job = nextQueuedJob(printer);
      if (!job) break;
    }
    // Without the controller or the state no job can run; ending beats spinning on a job
    // that can never start.
    if (!printerController_ || !appState_) break;

    if (!hold) hold.emplace(printerController_->holdForJob(job->printer));
    const ReadinessCheck check = co_await waitUntilReady(*job);
    if (!self) co_return;
    settle = handled;
    if (check.readiness == Readiness::failed) {
      const std::pair reason{job->id, check.failure};
      if (told != reason) {
        if (appState_) {
          appState_->printQueue().notePrintJobWaiting(job->id, std::runtime_error(check.failure));
        }
        told = reason;
      }
      // Unreachable or not ready: the details may read what the printer says meanwhile.
      hold.reset();
      // The printer is asked again on the same cadence however long it has been away, and at
      // once when the controller sees a printer come or its status change. The settle time a
      // handled job owes is part of the same wait, so a wake cuts it too.
      const CancelToken wake;
      retryWaits_.insert_or_assign(job->id, wake);
      co_await clock_.sleep(printerReadyRetryDelay + (handled ? printerSettleDelay : 0ms), wake);
      if (!self) co_return;
      retryWaits_.erase(job->id);
      settle = false;
    } else if (check.readiness == Readiness::ready) {
      told.reset();
      co_await runJob(*job);
      if (!self) co_return;
      handled = true;
      settle = true;
    }
    job = nextQueuedJob(printer);
  }

  hold.reset();
  if (printerController_) printerController_->refreshDevices();
  printerWorkers_.erase(key);
}

void SidecarBridge::wakeWaitingJobs() {
  for (const auto& [job, wake] : retryWaits_) wake.cancel();
}

QCoro::Task<SidecarBridge::ReadinessCheck> SidecarBridge::waitUntilReady(PrintQueueJob job) {
  const QPointer<SidecarBridge> self(this);
  const QPointer<PrintController> controller = printerController_;
  std::shared_ptr<PrintTransport> transport;
  std::shared_ptr<RevOduClient> client;
  std::optional<std::string> failure;
  bool canceled = false;
  try {
    transport = co_await controller->transport(job.printer);
    if (!self) {
      transport->close();
      co_return {Readiness::skipped};
    }
    // Canceled while the link was being opened: nothing left to wait for.
    if (!queueRequests_.contains(job.id)) {
      transport->close();
      co_return {Readiness::skipped};
    }
    client = std::make_shared<RevOduClient>(transport, clock_);
    // Recorded under the job, so cancelling the job while it waits ends the wait.
    activeClients_.insert_or_assign(job.id, client);
    co_await client->waitUntilReadyForNextJob(0, true, printerReadyRetryDelay);
  } catch (const SidecarCLIError& error) {
    canceled = error.kind() == SidecarCLIError::Kind::cancelled;
    failure = error.what();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (transport) transport->close();
  if (!self) co_return {Readiness::skipped};
  if (client) forgetClient(job.id, client);
  if (!failure) co_return {Readiness::ready};
  if (!appState_) co_return {Readiness::skipped};
  if (canceled) {
    appState_->printQueue().markPrintJobCanceled(job.id);
    co_return {Readiness::skipped};
  }
  const PrintQueueJob* current = findJob(job.id);
  if (!current || current->status != PrintQueueStatus::queued) co_return {Readiness::skipped};
  co_return {Readiness::failed, *failure};
}

QCoro::Task<void> SidecarBridge::runJob(PrintQueueJob job) {
  const QPointer<SidecarBridge> self(this);
  if (!appState_ || !printerController_ || !queueRequests_.contains(job.id)) co_return;
  const PrintQueueJob* current = findJob(job.id);
  if (!current || current->status != PrintQueueStatus::queued) co_return;
  appState_->printQueue().markPrintJobStarted(job.id);

  const QPointer<PrintController> controller = printerController_;
  std::shared_ptr<PrintTransport> transport;
  std::optional<std::string> failure;
  try {
    transport = co_await controller->transport(job.printer);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (!self) {
    if (transport) transport->close();
    co_return;
  }
  if (failure) {
    queueRequests_.erase(job.id);
    failJob(job.id, *failure);
    co_return;
  }

  auto client = std::make_shared<RevOduClient>(transport, clock_);
  activeClients_.insert_or_assign(job.id, client);
  current = findJob(job.id);
  const auto request = queueRequests_.find(job.id);
  if (current && current->status == PrintQueueStatus::running && request != queueRequests_.end()) {
    PrintJobRequest sent = request->second;
    const Uuid id = job.id;
    auto onEvent = [self, id](const SidecarCLIEvent& event) {
      if (self) self->handleEvent(event, id);
    };
    std::string printerJobID;
    try {
      printerJobID = co_await client->submitJob(std::move(sent), std::move(onEvent));
    } catch (const std::exception& error) {
      failure = error.what();
    }
    if (!self) {
      transport->close();
      co_return;
    }
    current = findJob(job.id);
    if (!failure && current && current->status == PrintQueueStatus::running) {
      appState_->printQueue().completePrintJob(job.id, printerJobID);
    }
  }

  forgetClient(job.id, client);
  queueRequests_.erase(job.id);
  transport->close();
  if (failure) failJob(job.id, *failure);
}

void SidecarBridge::failJob(const Uuid& jobID, const std::string& description) {
  if (!appState_) return;
  const auto hint = failureHint({JobEvent::make(JobEvent::Tag::error, description)});
  appState_->printQueue().failPrintJob(jobID, hint.value_or(description));
}

}  // namespace glimra

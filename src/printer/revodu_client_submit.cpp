// Job submission: from a rendered job to a printer job that is printing.
#include "platform/base64.h"
#include "printer/print_transport_error.h"
#include "printer/printer_commands.h"
#include "printer/revodu_client.h"
#include "printer/revodu_log_deduper.h"
#include "printer/sidecar_cli_error.h"
#include "printer/upload_status_poller.h"
#include "render/plt_encoder.h"
#include "render/plt_error.h"

namespace glimra {
namespace {

// The printer takes no larger print image.
constexpr qsizetype kMaxJPEGBytes = 1024 * 1024;
// Sheets up to this height are the 4 x 6 in media; anything taller (or unknown) 4 x 7 in.
constexpr double kMaxPhotoSheetHeightMM = 165;

std::string byteCount(const QByteArray& bytes) {
  return std::to_string(bytes.size());
}

}  // namespace

struct RevOduClient::PreparedJob {
  QByteArray jpeg;
  QByteArray plt;  // empty for print-only jobs
};

RevOduClient::PreparedJob RevOduClient::prepareFiles(const PrintJobRequest& job,
                                                     const EventCallback& onEvent) const {
  PreparedJob files;
  std::optional<QByteArray> jpeg;
  if (job.renderedJPGBase64) jpeg = base64Decode(*job.renderedJPGBase64);
  if (!jpeg) throw SidecarCLIError::missingPayload("rendered JPG");
  if (jpeg->size() > kMaxJPEGBytes) {
    throw SidecarCLIError::badInput("Rendered JPG exceeds 1 MiB (" + byteCount(*jpeg) +
                                    " bytes) \u2014 reduce sticker count or sheet size.");
  }
  files.jpeg = std::move(*jpeg);

  const PrintJobSettings& settings = job.settings;
  if (settings.printOnly) return files;
  if (!job.cutSVGBase64) throw SidecarCLIError::missingPayload("cut SVG");
  deliverEvent(onEvent, SidecarCLIEvent::log("Encoding PLT cut path..."));
  const auto svg = base64Decode(*job.cutSVGBase64);
  if (!svg) throw PLTError::badInput("cut SVG base64 decode failed");
  files.plt = PLTEncoder::encode(*svg, settings.knifePressure, settings.perfKnifePressure,
                                 settings.perfDashMM, settings.perfGapMM);
  deliverEvent(onEvent, SidecarCLIEvent::log("PLT encoded: " + byteCount(files.plt) + " bytes"));
  return files;
}

QCoro::Task<std::string> RevOduClient::submitJob(PrintJobRequest job, EventCallback onEvent) {
  cancelled_ = false;
  cancelToken_ = CancelToken();
  activeJobID_.reset();
  RevOduLogDeduper deduper;
  std::exception_ptr failure;
  std::string printerJobID;
  try {
    printerJobID = co_await runJob(job, onEvent, deduper);
  } catch (...) {
    failure = std::current_exception();
  }
  // However the job ends, the printer job is no longer ours to cancel. A cancel on its way
  // still ends first: the caller closes the link once this returns, and a "cancel-job" left
  // waiting for its turn on a closed link never reaches the printer, which would then print
  // the sheet the user stopped. The command ends by itself (answered, refused or timed out).
  activeJobID_.reset();
  if (cancelTask_) co_await *cancelTask_;
  cancelTask_.reset();
  if (failure) std::rethrow_exception(failure);
  co_return printerJobID;
}

QCoro::Task<std::string> RevOduClient::runJob(const PrintJobRequest& job,
                                              const EventCallback& onEvent,
                                              RevOduLogDeduper& deduper) {
  const PreparedJob files = prepareFiles(job, onEvent);
  const PrintJobSettings& settings = job.settings;

  deliverEvent(onEvent, SidecarCLIEvent::makePhase("prepare", 0.0, "Preparing job..."), &deduper);
  throwIfCancelled();
  co_await checkReadiness(onEvent);
  throwIfCancelled();

  const RevOduJobRequest request = makeJobRequest({
      .printOnly = settings.printOnly,
      .jpegSize = files.jpeg.size(),
      .pltSize = files.plt.size(),
      .mediaSize = settings.sheetHeightMM <= kMaxPhotoSheetHeightMM ? 5012 : 5013,
      .mediaType = settings.printOnly ? 2010 : 2030,
      .jobType = settings.printOnly ? 0 : 600,
      .copies = settings.sheetCopies,
  });
  deliverEvent(onEvent, SidecarCLIEvent::log("Creating " + request.method + "..."));
  std::optional<json::Value> extra;
  if (request.extra) extra = request.extra->value;
  const json::Value reply =
      co_await transport_->sendCommand(request.method, request.params.value, extra);
  if (const auto rejection = jobRejectionMessage(reply)) {
    throw PrintTransportError::badResponse(*rejection);
  }
  const auto jobID = parseJobID(reply);
  if (!jobID)
    throw PrintTransportError::badResponse("No job_id in " + request.method + " response");
  if (cancelled_) {
    // Cancelled while the printer was creating the job: it exists now, so drop it there too
    // rather than leave it waiting for files that never come.
    co_await sendCancelForCreatedJob(*jobID);
    throwIfCancelled();
  }
  activeJobID_ = *jobID;
  deliverEvent(onEvent, SidecarCLIEvent::log("Job created (id: " + std::to_string(*jobID) + ")"));

  deliverEvent(onEvent, SidecarCLIEvent::makePhase("upload", 0.05, "Uploading..."), &deduper);
  UploadStatusPoller poller;
  throwIfCancelled();
  const auto progressFor = [&](bool cutFile) -> PrintTransport::UploadProgress {
    return [this, cutFile, &onEvent, &deduper, &poller](double fraction) {
      return reportUpload(cutFile, fraction, onEvent, deduper, poller);
    };
  };
  if (!settings.printOnly && !files.plt.isEmpty()) {
    deliverEvent(onEvent,
                 SidecarCLIEvent::log("Uploading PLT: " + byteCount(files.plt) + " bytes"));
    co_await transport_->uploadData(files.plt, *jobID, progressFor(true));
    throwIfCancelled();
  }
  deliverEvent(onEvent, SidecarCLIEvent::log("Uploading JPG: " + byteCount(files.jpeg) + " bytes"));
  co_await transport_->uploadData(files.jpeg, *jobID, progressFor(false));
  throwIfCancelled();

  deliverEvent(onEvent, SidecarCLIEvent::makePhase("print", 0.57, "Printing..."), &deduper);
  throwIfCancelled();
  if (settings.printOnly) {
    co_await printer_commands::confirmJob(*transport_, *jobID);
    throwIfCancelled();
  }
  co_return co_await pollJobStatus(*jobID, settings.sheetCopies, onEvent);
}

QCoro::Task<void> RevOduClient::reportUpload(bool cutFile, double fraction,
                                             const EventCallback& onEvent,
                                             RevOduLogDeduper& deduper,
                                             UploadStatusPoller& poller) {
  throwIfCancelled();
  const SidecarCLIEvent event =
      cutFile
          ? SidecarCLIEvent::makePhase("upload", 0.05 + 0.2 * fraction, "Uploading cut path...")
          : SidecarCLIEvent::makePhase("upload", 0.25 + 0.3 * fraction, "Uploading print image...");
  deliverEvent(onEvent, event, &deduper);
  if (!poller.shouldPoll(clock_.now())) co_return;
  const std::string label = cutFile ? "PLT" : "JPG";
  co_await pollUploadAlerts(label, onEvent);
  // A cancel that came during the query ends the upload here, before another chunk goes.
  throwIfCancelled();
}

}  // namespace glimra

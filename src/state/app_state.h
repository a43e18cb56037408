#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "model/cut_path.h"
#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/sheet_settings.h"
#include "model/sticker_group.h"
#include "platform/clock.h"
#include "platform/uuid.h"
#include "printer/discovered_device.h"
#include "printer/sidecar_cli_event.h"
#include "state/print_queue_model.h"

namespace glimra {

class Dialogs;
class KnownPrinterStore;
class UndoManager;
class UserDefaults;

// Where a sticker sits in the library: its group's index and its index within that group.
struct StickerLocation {
  std::size_t group = 0;
  std::size_t sticker = 0;
  friend bool operator==(const StickerLocation&, const StickerLocation&) = default;
};

// The one model and controller of the open document and of everything the windows show about
// it: the library, the placements, the sheet settings, the selection, the canvas view, the
// printers and the print queue. It lives on the main thread.
//
// Every observable field announces every assignment with its own signal, also when the value
// did not change: autosave and the views rely on that. Plain fields are public members.
//
// Editing commands take the window's undo manager, which may be null. They find what they
// change by ID (nothing found: nothing happens, nothing is registered), apply the change
// through the observable fields, mark the document modified unless `suppressDirty` is set,
// and register an inverse holding IDs and values only, under the command's action name.
class AppState : public QObject {
  Q_OBJECT

 public:
  struct Services {
    Clock* clock = nullptr;                      // the system clock when null
    UserDefaults* defaults = nullptr;            // the standard defaults when null
    KnownPrinterStore* knownPrinters = nullptr;  // the shared store when null
    Dialogs* dialogs = nullptr;                  // none until the application installs its dialogs
  };

  explicit AppState(QObject* parent = nullptr);
  AppState(Services services, QObject* parent = nullptr);
  ~AppState() override;

  // --- Observable fields -------------------------------------------------------------------
  // Assigning `sheetSettings` a different value, assigning `placements` (whatever the value)
  // or a changed `layoutLocked` marks the document modified unless `suppressDirty` is set.
  // Assigning `preferredPrinterID` also stores it in the user defaults.
  const std::vector<StickerGroup>& library() const { return library_; }
  void setLibrary(std::vector<StickerGroup> value);
  const std::vector<Placement>& placements() const { return placements_; }
  void setPlacements(std::vector<Placement> value);
  const std::set<Uuid>& selection() const { return selection_; }
  void setSelection(std::set<Uuid> value);
  const std::optional<Uuid>& selectedLibraryStickerID() const { return selectedLibraryStickerID_; }
  void setSelectedLibraryStickerID(std::optional<Uuid> value);
  const SheetSettings& sheetSettings() const { return sheetSettings_; }
  void setSheetSettings(SheetSettings value);
  const std::optional<QString>& documentURL() const { return documentURL_; }
  void setDocumentURL(std::optional<QString> value);
  bool documentModified() const { return documentModified_; }
  void setDocumentModified(bool value);
  bool layoutLocked() const { return layoutLocked_; }
  void setLayoutLocked(bool value);
  bool isTemplateSession() const { return isTemplateSession_; }
  void setIsTemplateSession(bool value);
  const PrinterState& printer() const { return printer_; }
  void setPrinter(PrinterState value);
  const std::vector<DiscoveredDevice>& discoveredPrinters() const { return discoveredPrinters_; }
  void setDiscoveredPrinters(std::vector<DiscoveredDevice> value);
  const std::optional<std::string>& preferredPrinterID() const { return preferredPrinterID_; }
  void setPreferredPrinterID(std::optional<std::string> value);
  bool isScanningPrinters() const { return isScanningPrinters_; }
  void setIsScanningPrinters(bool value);
  bool showDevicePicker() const { return showDevicePicker_; }
  void setShowDevicePicker(bool value);
  bool showCutPreview() const { return showCutPreview_; }
  void setShowCutPreview(bool value);
  bool showBackground() const { return showBackground_; }
  void setShowBackground(bool value);
  bool lockAspectRatio() const { return lockAspectRatio_; }
  void setLockAspectRatio(bool value);
  bool isCanvasPanMode() const { return isCanvasPanMode_; }
  void setIsCanvasPanMode(bool value);
  bool isCanvasPanSpaceHeld() const { return isCanvasPanSpaceHeld_; }
  void setIsCanvasPanSpaceHeld(bool value);
  double zoom() const { return zoom_; }
  void setZoom(double value);
  const std::optional<QDateTime>& lastSaved() const { return lastSaved_; }
  void setLastSaved(std::optional<QDateTime> value);
  bool showProgress() const { return showProgress_; }
  void setShowProgress(bool value);
  JobPhase jobPhase() const { return jobPhase_; }
  void setJobPhase(JobPhase value);
  double jobProgress() const { return jobProgress_; }
  void setJobProgress(double value);
  const std::string& jobStatusMessage() const { return jobStatusMessage_; }
  void setJobStatusMessage(std::string value);
  const std::vector<JobEvent>& jobEvents() const { return jobEvents_; }
  void setJobEvents(std::vector<JobEvent> value);
  const std::vector<PrintQueueJob>& printQueue() const { return printQueue_; }
  void setPrintQueue(std::vector<PrintQueueJob> value);
  const std::optional<Uuid>& visiblePrintJobID() const { return visiblePrintJobID_; }
  void setVisiblePrintJobID(std::optional<Uuid> value);
  const std::optional<Uuid>& pathEditStickerID() const { return pathEditStickerID_; }
  void setPathEditStickerID(std::optional<Uuid> value);
  const std::optional<Uuid>& pathEditPlacementID() const { return pathEditPlacementID_; }
  void setPathEditPlacementID(std::optional<Uuid> value);
  const std::optional<Uuid>& selectedCutLayerID() const { return selectedCutLayerID_; }
  void setSelectedCutLayerID(std::optional<Uuid> value);
  const std::set<NodeID>& selectedCutPathNodeIndices() const { return selectedCutPathNodeIndices_; }
  void setSelectedCutPathNodeIndices(std::set<NodeID> value);
  const Size& canvasPanOffset() const { return canvasPanOffset_; }
  void setCanvasPanOffset(Size value);
  // Changes the library in place and announces it once.
  void updateLibrary(const std::function<void(std::vector<StickerGroup>&)>& change);
  // Changes the placements in place, announces them once and marks the document modified
  // like an assignment.
  void updatePlacements(const std::function<void(std::vector<Placement>&)>& change);

  // --- Plain fields --------------------------------------------------------------------------
  std::set<Uuid> autoPackedStickerIDs;  // library stickers already placed by packing
  Uuid documentID = Uuid::random();     // names the document's assets folder
  bool suppressDirty = false;           // while set, nothing marks the document modified
  std::optional<QString> templateSourceURL;
  bool didFitInitialSheet = false;
  std::set<Uuid> scheduledFinishedPrintJobRemovalIDs;
  std::map<Uuid, Uuid> selectedCutLayerBySticker;          // sticker ID -> layer last selected
  Clock::TimePoint knifePressureWarningSuppressedUntil{};  // the distant past
  bool lastKnifePressureWarningReverted = false;
  Size canvasViewSize{800, 700};

  // Callbacks to the print side; each may be empty, and a call of an empty one is skipped.
  std::function<QCoro::Task<void>()> onScanPrinters;
  std::function<void()> onStartJob;
  std::function<void(Uuid)> onQueuePrintJob;
  std::function<void()> onCancelJob;
  std::function<void(Uuid)> onCancelPrintJob;

  // --- Derived values and lookups ----------------------------------------------------------
  // The discovered printers the user may choose: all of them, or with the trusted-only
  // switch on, those whose serial number is trusted.
  std::vector<DiscoveredDevice> selectablePrinters() const;
  // The sheet's media can be cut: print-and-cut, or custom media that supports cutting.
  bool sheetSupportsCut() const;
  bool isCutPreviewVisible() const;
  // "Sticker" when the media can be cut, else "Image": the noun of undo action names.
  QString itemNoun() const;

  // The first sticker with this ID across the library's groups, in order. The pointer is
  // valid until the library next changes.
  const Sticker* sticker(const Uuid& id) const;
  std::optional<StickerLocation> locateSticker(const Uuid& id) const;

  // An edit of a library sticker marks the document modified only when a placement shows it.
  void markDirtyIfPlaced(const Uuid& stickerID);
  // Marks the document modified unless `suppressDirty` is set.
  void markDirty();
  void persistPreferredPrinterID();

  Clock& clock() const { return *clock_; }
  UserDefaults& defaults() const { return *defaults_; }
  // The modal dialogs, or null before the application has installed them: a command that
  // needs to ask the user then takes the answer that changes nothing.
  Dialogs* dialogs() const { return dialogs_; }
  void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }

  // --- Placement commands --------------------------------------------------------------------

  // --- View helpers --------------------------------------------------------------------------
  // The animated steps of the zoom commands.
  void setZoomResettingPan(double zoom);
  void setZoomCentering(double zoom, Point focus, Point sheetCenter);

  // --- Clipboard -----------------------------------------------------------------------------

  // --- Layer rows ----------------------------------------------------------------------------
  // Turns a cut layer's single outline on (traced asynchronously; returns at once) or off.
  // `layerID` absent: the selected cut layer, else the sticker's first.
  void setSingleOutline(bool enabled, const Uuid& stickerID, std::optional<Uuid> layerID,
                        UndoManager* undoManager);
  // Puts `layer` back in place of the sticker's layer with its ID: the undo of a single-outline
  // change, which registers its own redo.
  void restoreCutLayer(const Uuid& stickerID, const StickerCutLayer& layer,
                       std::optional<Uuid> selectedCutLayerID, UndoManager* undoManager);

  // --- Documents, templates, assets and autosave ---------------------------------------------

  // --- Print queue ---------------------------------------------------------------------------
  // The printer for the next job: the preferred printer while it has no unfinished job, else
  // the first printer without one, else the one with the fewest (ties: the furthest running
  // job, then list order). Absent when no printer is selectable.
  std::optional<DiscoveredDevice> choosePrinterForNextJob() const;
  // Unfinished jobs, and the greatest progress of a running job, on the same printer.
  int activeJobCount(const DiscoveredDevice& printer) const;
  double runningJobProgress(const DiscoveredDevice& printer) const;
  // Queues the sheet as it stands for `printer` (absent: the chosen one), shows the job and
  // hands it to `onQueuePrintJob`. Without any printer nothing happens.
  void enqueuePrintJob(std::optional<DiscoveredDevice> printer = std::nullopt);
  void showPrintJobProgress(const Uuid& id);
  void mirrorVisibleJob(const PrintQueueJob& job);
  void cancelVisiblePrintJob();
  void cancelPrintJob(const Uuid& id);

  // Changes one job in place, mirrors it when it is the visible job, and when the change
  // finishes the job, schedules its removal and hands out the next queued job. An unknown ID
  // changes nothing.
  void updatePrintJob(const Uuid& id, const std::function<void(PrintQueueJob&)>& change);
  // The job updates of the print side. A cancel never changes a job that has already
  // finished, and a failure report leaves a canceled job as it is.
  void failPrintJob(const Uuid& id, const std::exception& error);
  void failPrintJob(const Uuid& id, const std::string& message);
  void markPrintJobStarted(const Uuid& id);
  void notePrintJobWaiting(const Uuid& id, const std::exception& detail);
  void markPrintJobCanceled(const Uuid& id);
  void completePrintJob(const Uuid& id, const std::string& printerJobID);
  void markPrintJobActionRequired(const Uuid& id, const std::string& message);
  void appendPrintJobLog(const Uuid& id, bool isActionRequired, const std::string& message);
  void markPrintJobDone(const Uuid& id);
  void markPrintJobError(const Uuid& id, const std::string& message);
  void applyPrintJobPhaseEvent(const Uuid& id, const SidecarCLIEvent& event);

  // Hands the first queued job whose printer runs no job to `onQueuePrintJob`.
  void dispatchNextQueuedJob();
  // With "autoRemoveFinishedPrintJobs" on, removes the finished job 6 s later if the setting
  // is still on then.
  void scheduleFinishedJobRemoval(const Uuid& id);
  void removePrintJob(const Uuid& id);
  void clearFinishedPrintJobs();

  // --- Cut layers and cut paths --------------------------------------------------------------

  // --- Sheet packing -------------------------------------------------------------------------

 signals:
  void libraryChanged();
  void placementsChanged();
  void selectionChanged();
  void selectedLibraryStickerIDChanged();
  void sheetSettingsChanged();
  void documentURLChanged();
  void documentModifiedChanged();
  void layoutLockedChanged();
  void isTemplateSessionChanged();
  void printerChanged();
  void discoveredPrintersChanged();
  void preferredPrinterIDChanged();
  void isScanningPrintersChanged();
  void showDevicePickerChanged();
  void showCutPreviewChanged();
  void showBackgroundChanged();
  void lockAspectRatioChanged();
  void isCanvasPanModeChanged();
  void isCanvasPanSpaceHeldChanged();
  void zoomChanged();
  void lastSavedChanged();
  void showProgressChanged();
  void jobPhaseChanged();
  void jobProgressChanged();
  void jobStatusMessageChanged();
  void jobEventsChanged();
  void printQueueChanged();
  void visiblePrintJobIDChanged();
  void pathEditStickerIDChanged();
  void pathEditPlacementIDChanged();
  void selectedCutLayerIDChanged();
  void selectedCutPathNodeIndicesChanged();
  void canvasPanOffsetChanged();

 private:
  template <class T, class Signal>
  void publish(T& field, T value, Signal signal) {
    field = std::move(value);
    emit(this->*signal)();
  }

  Clock* clock_;
  UserDefaults* defaults_;
  KnownPrinterStore* knownPrinters_;
  Dialogs* dialogs_;

  std::vector<StickerGroup> library_{};
  std::vector<Placement> placements_{};
  std::set<Uuid> selection_{};
  std::optional<Uuid> selectedLibraryStickerID_{};
  SheetSettings sheetSettings_ = SheetSettings::makeDefault();
  std::optional<QString> documentURL_{};
  bool documentModified_ = false;
  bool layoutLocked_ = false;
  bool isTemplateSession_ = false;
  PrinterState printer_{};
  std::vector<DiscoveredDevice> discoveredPrinters_{};
  std::optional<std::string> preferredPrinterID_{};
  bool isScanningPrinters_ = false;
  bool showDevicePicker_ = false;
  bool showCutPreview_ = true;
  bool showBackground_ = true;
  bool lockAspectRatio_ = true;
  bool isCanvasPanMode_ = false;
  bool isCanvasPanSpaceHeld_ = false;
  double zoom_ = 1;
  std::optional<QDateTime> lastSaved_{};
  bool showProgress_ = false;
  JobPhase jobPhase_ = JobPhase::prepare;
  double jobProgress_ = 0;
  std::string jobStatusMessage_{};
  std::vector<JobEvent> jobEvents_{};
  std::vector<PrintQueueJob> printQueue_{};
  std::optional<Uuid> visiblePrintJobID_{};
  std::optional<Uuid> pathEditStickerID_{};
  std::optional<Uuid> pathEditPlacementID_{};
  std::optional<Uuid> selectedCutLayerID_{};
  std::set<NodeID> selectedCutPathNodeIndices_{};
  Size canvasPanOffset_{};
};

}  // namespace glimra

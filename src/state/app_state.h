#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "model/cut_path.h"
#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/sheet_scene.h"
#include "model/sheet_settings.h"
#include "model/sticker_group.h"
#include "model/sticker_library.h"
#include "platform/clock.h"
#include "platform/uuid.h"
#include "platform/worker_pool.h"
#include "printer/discovered_device.h"
#include "state/active_cut_layer_info.h"
#include "state/canvas_view.h"
#include "state/cut_edit_queue.h"
#include "state/document_files.h"
#include "state/document_give_up.h"
#include "state/document_work.h"
#include "state/edit_session.h"
#include "state/kept_aside_teller.h"
#include "state/layout_save_snapshot.h"
#include "state/print_queue.h"
#include "state/print_queue_model.h"

namespace glimra {

class Dialogs;
class KnownPrinterStore;
class PackCutBoxes;
struct PlacementClip;
class UndoManager;
class UserDefaults;

// The one model and controller of the open document and of everything the windows show about
// it: the library, the placements, the sheet settings, the selection and the printers, with
// the print queue, the canvas view and the edit session (what the tools are doing) as objects
// of their own that it owns. It lives on the main thread.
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
    // Where edits resolve the cuts they measure before they land (cutEdits()); without one,
    // each is resolved where it is asked for and the edit lands at once.
    QThreadPool* cutPool = nullptr;
  };

  explicit AppState(QObject* parent = nullptr);
  AppState(Services services, QObject* parent = nullptr);
  ~AppState() override;

  // --- Observable fields -------------------------------------------------------------------
  // Assigning `sheetSettings` a different value, assigning `placements` (whatever the value)
  // or a changed `layoutLocked` marks the document modified unless `suppressDirty` is set.
  // Assigning `preferredPrinterID` also stores it in the user defaults.
  const StickerLibrary& library() const { return library_; }
  void setLibrary(StickerLibrary value);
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
  const std::optional<QDateTime>& lastSaved() const { return lastSaved_; }
  void setLastSaved(std::optional<QDateTime> value);
  const std::optional<Uuid>& selectedCutLayerID() const { return selectedCutLayerID_; }
  void setSelectedCutLayerID(std::optional<Uuid> value);
  // Changes the library's groups in place and announces the library once.
  void updateLibrary(const std::function<void(std::vector<StickerGroup>&)>& change);
  // Changes one sticker of the library in place and announces the library once.
  void updateSticker(StickerLocation location, const std::function<void(Sticker&)>& change);
  // The same for the first sticker with the ID; false, and nothing announced, when there is
  // none.
  bool updateSticker(const Uuid& stickerID, const std::function<void(Sticker&)>& change);
  // Changes the placements in place, announces them once and marks the document modified
  // like an assignment.
  void updatePlacements(const std::function<void(std::vector<Placement>&)>& change);

  // --- The print queue, the canvas view and the edit session ---------------------------------
  PrintQueue& printQueue() { return printQueue_; }
  const PrintQueue& printQueue() const { return printQueue_; }
  CanvasView& canvasView() { return canvasView_; }
  const CanvasView& canvasView() const { return canvasView_; }
  EditSession& editSession() { return editSession_; }
  const EditSession& editSession() const { return editSession_; }

  // --- Plain fields --------------------------------------------------------------------------
  std::set<Uuid> autoPackedStickerIDs;  // library stickers already placed by packing
  Uuid documentID = Uuid::random();     // names the document's assets folder
  bool suppressDirty = false;           // while set, nothing marks the document modified
  std::optional<QString> templateSourceURL;
  std::map<Uuid, Uuid> selectedCutLayerBySticker;          // sticker ID -> layer last selected
  Clock::TimePoint knifePressureWarningSuppressedUntil{};  // the distant past
  bool lastKnifePressureWarningReverted = false;

  // Starts a printer scan; may be empty, and a call of an empty one is skipped.
  std::function<QCoro::Task<void>()> onScanPrinters;

  // --- Derived values and lookups ----------------------------------------------------------
  // The discovered printers the user may choose: all of them, or with the trusted-only
  // switch on, those whose serial number is trusted.
  std::vector<DiscoveredDevice> selectablePrinters() const;
  // The sheet's media can be cut: print-and-cut, or custom media that supports cutting.
  bool sheetSupportsCut() const;
  bool isCutPreviewVisible() const;
  // The sheet as the painters draw it, referring to this state's values: valid until the
  // state next changes (see SheetScene).
  SheetScene sheetScene() const;
  // The same sheet as the document holds it, without the selection or the editing state:
  // what exports and the saved preview draw, so a selected sticker is not drawn highlighted.
  SheetScene documentScene() const;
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
  KnownPrinterStore& knownPrinters() const { return *knownPrinters_; }
  // The modal dialogs, or null before the application has installed them: a command that
  // needs to ask the user then takes the answer that changes nothing.
  Dialogs* dialogs() const { return dialogs_; }
  void setDialogs(Dialogs* dialogs) {
    dialogs_ = dialogs;
    keptAsideTeller_.setDialogs(dialogs);
  }
  // Tells of another program's version of a file Glimra writes, which a save kept aside: the
  // layout's, the library's.
  KeptAsideTeller& keptAsideTeller() { return keptAsideTeller_; }

  // --- Placement commands --------------------------------------------------------------------
  // The edge both alignment commands line boxes up on; the centres are the boxes' centres.
  enum class AlignEdge { left, right, top, bottom, centerH, centerV };

  // Selecting is not an edit: nothing is registered and the document stays unmodified.
  // Extending toggles the ID; a plain click selects it alone, or deselects it when it was
  // the only selected one. Both clear the inspected library sticker.
  void selectPlacement(const Uuid& id, bool extending);
  void selectAllPlacements();

  // Puts the placement on top and selects it alone; nothing while the layout is locked.
  void addPlacement(const Placement& placement, UndoManager* undoManager);
  void removePlacement(const Uuid& id, UndoManager* undoManager);
  void movePlacement(const Uuid& id, Point position, UndoManager* undoManager);
  void setPlacementSize(const Uuid& id, Size size, UndoManager* undoManager);
  void resizePlacement(const Uuid& id, Size size, Point position, UndoManager* undoManager);
  void rotatePlacement(const Uuid& id, double angle, UndoManager* undoManager);
  // The image's offset in its box (x, y); nothing when both are unchanged.
  void repositionImage(const Uuid& placementID, Point offset, UndoManager* undoManager);
  // The image's scale in its box, kept within 0.1...10; nothing when unchanged.
  void scaleImage(const Uuid& placementID, double scale, UndoManager* undoManager);
  // Scale 1 and no offset again; its undo cannot be redone.
  void resetImageScale(const Uuid& placementID, UndoManager* undoManager);
  // The image's own proportions at the same area (at least 1 square point) and centre;
  // nothing when the image's size cannot be read.
  void resetAspectRatio(const Uuid& id, UndoManager* undoManager);
  // No peel tab carries no layer, whatever layer is given; nothing when both are unchanged.
  void setPeelTab(const Uuid& placementID, std::optional<PeelTab> peelTab,
                  std::optional<Uuid> layerID, UndoManager* undoManager);
  void alignToSheet(const Uuid& placementID, AlignEdge edge, UndoManager* undoManager);

  // Deleting and duplicating the selection: their undo restores a kept copy.
  void deleteSelectedPlacements(UndoManager* undoManager);
  // Delete and Backspace: while a path is edited its selected nodes, and nothing when none is
  // selected; otherwise the selected placements.
  void deleteSelection(UndoManager* undoManager);
  void duplicateSelectedPlacements(UndoManager* undoManager);
  // One step up or down the stacking order for the single selected placement. The undo acts
  // on the placement that was moved, whatever is selected by then.
  void moveForward(UndoManager* undoManager);
  void moveBackward(UndoManager* undoManager);
  bool canMoveForward() const;
  bool canMoveBackward() const;
  // Lines up the boxes (rotation ignored) of two or more selected placements.
  void alignSelection(AlignEdge edge, UndoManager* undoManager);
  // Moves rows of the layer list, which shows the placements top-most first; offsets
  // outside the list are ignored.
  void reorderPlacements(const std::set<std::size_t>& sources, std::size_t destination,
                         UndoManager* undoManager);

  // Places a library sticker with the user's default peel tab and single outline.
  void addSticker(const Uuid& stickerID, Point position, Size size, UndoManager* undoManager);
  // A placing sized before its sticker's image could be read (its file still being written at
  // launch) takes `size`, worked out from the image once it is there, with the default peel tab
  // measured anew; still within the placing's undo step, as undoing that removes the placement
  // as it is by then. Nothing when the placement is gone or the user gave it another size than
  // `placedSize` meanwhile.
  void sizePlacingFromImage(const Uuid& placementID, Size placedSize, Size size);
  // The default peel tab, when the user asks for one and the sticker has a layer to carry it.
  void applyDefaultPeelTab(Placement& placement) const;
  // The length the default peel tab's radius is measured from, in millimetres.
  double peelTabReferenceSizeMM(const Placement& placement, const Sticker& sticker) const;

  // --- View helpers --------------------------------------------------------------------------
  // The sheet's size in sheet points (96 per inch).
  double sheetWidthPx() const;
  double sheetHeightPx() const;
  // "Untitled", or the document file's name without its last extension.
  QString documentTitle() const;

  // --- Clipboard -----------------------------------------------------------------------------
  // Writes the selected placements with their stickers to the clipboard; nothing when no
  // selected placement has a sticker. An image in a layout's assets folder, which goes at New
  // and Open, is copied first on a worker to a folder that lasts, and the clipboard names that
  // copy: the clipboard is written once it is made.
  void copySelectedPlacements();
  // Adds the clipboard's placements 12 points right of and below where they were copied,
  // re-creating missing stickers in the "Pasted" group, and selects them. Unreadable data
  // pastes nothing. A placement whose sticker must be re-created but whose image cannot be had
  // is left out, and an alert says so. While a copy is still being written, the paste waits
  // for it and pastes what it copied, unless the document has been replaced meanwhile.
  void pastePlacements(UndoManager* undoManager);
  // A copy is making its images' lasting copies: the clipboard does not hold it yet.
  bool isCopyingPlacements() const { return !clipCopies_.empty(); }

  // --- Layer rows ----------------------------------------------------------------------------
  // Turns a cut layer's single outline on (traced asynchronously; returns at once) or off.
  // `layerID` absent: the selected cut layer, else the sticker's first.
  void setSingleOutline(bool enabled, const Uuid& stickerID, std::optional<Uuid> layerID,
                        UndoManager* undoManager);
  // Puts `layer` back in place of the sticker's layer with its ID: the undo of a single-outline
  // change, which registers its own redo.
  void restoreCutLayer(const Uuid& stickerID, const StickerCutLayer& layer,
                       std::optional<Uuid> selectedCutLayerID, UndoManager* undoManager);
  void setCropToCutLine(bool enabled, const Uuid& stickerID, UndoManager* undoManager);
  bool hasVisiblePlacements() const;
  void setPlacementVisible(const Uuid& id, bool visible, UndoManager* undoManager);
  // Removes one placement from the layer list; its undo puts it back at its index.
  void deletePlacement(const Uuid& id, UndoManager* undoManager);
  void undoDeletePlacement(std::size_t index, const Placement& placement, std::set<Uuid> selection);

  // --- Documents, templates, assets and autosave ---------------------------------------------
  // The document and editing state as a value, to compare one moment's with another's.
  struct DocumentSnapshot {
    Uuid documentID;
    std::vector<Placement> placements;
    std::set<Uuid> selection;
    std::optional<Uuid> selectedLibraryStickerID;
    SheetSettings sheetSettings;
    std::optional<QString> documentURL;
    bool documentModified = false;
    bool layoutLocked = false;
    bool isTemplateSession = false;
    std::optional<QDateTime> lastSaved;
    std::optional<Uuid> pathEditStickerID;
    std::optional<Uuid> pathEditPlacementID;
    std::optional<Uuid> selectedCutLayerID;
    std::set<NodeID> selectedCutPathNodeIndices;
    friend bool operator==(const DocumentSnapshot&, const DocumentSnapshot&) = default;
  };

  // Draws the sheet's saved preview from values copied when it was made, on any thread: PNG
  // data, or nothing.
  using SheetPreviewDrawing = std::function<std::optional<QByteArray>()>;
  // Copies the sheet as the saved preview shows it (on the main thread) into a drawing whose
  // PNG's longer side is at most `maxDimension` pixels. Set by the application at start-up;
  // without it no document can be saved.
  std::function<SheetPreviewDrawing(const AppState&, int maxDimension)> sheetPreviewRenderer;
  // Has the files of the stickers of `groups` in place on the worker that is about to read them,
  // as the library may still be writing them from its file at launch: what that worker calls
  // first, or nothing when they are in place. Set by the library.
  std::function<std::function<void()>(const std::vector<StickerGroup>& groups)> stickerFilesReady;
  // The picture that stands for an empty image slot of a template: PNG data of the given
  // pixel size's aspect ratio, its longer side at most `maxSide`, or nothing. Set by the
  // application at start-up.
  std::function<std::optional<QByteArray>(double width, double height, double maxSide)>
      templatePlaceholderRenderer;
  // The automatic save's watch on `documentModified` and its pending timer.
  QMetaObject::Connection autoSaveSubscription;
  Clock::TimerId autoSaveTimer = 0;

  // New, Open and Open Recent: the unsaved-changes prompt first. When no document replaces
  // the open one after all (the open panel closed, the file not opened), it stays as it was,
  // changes given up at the prompt still unsaved.
  void newDocument(UndoManager* undoManager);
  void openDocument(UndoManager* undoManager);
  void openDocumentAfterAsking(const QString& path, UndoManager* undoManager);
  // Reads a layout or template and makes it the open document; on failure shows the error
  // and changes nothing.
  bool openDocument(const QString& path, UndoManager* undoManager);
  // The same with the file read and its images written on a worker while the window goes on
  // answering, the busy cursor showing from half a second on; the document is swapped in
  // whole when it is ready. False when it failed (the error shown) or the state went away.
  // A file not `remembered` stays out of Open Recent.
  // `givenUp` is what "Don't Save" gave up for this open, carried out as the file is adopted.
  QCoro::Task<bool> openDocumentInBackground(QString path, UndoManager* undoManager,
                                             bool remembered = true, DocumentGiveUp givenUp = {});
  // A document is being read to replace the open one.
  bool isOpeningDocument() const { return !openings_.empty(); }
  // The opens under way are given up: the document stays as it stands, and what their reads
  // bring when they land is dropped. An open given up still reading after half a second is
  // what the wait box offers; the quit gives them up too, as a read is only a read.
  void abandonOpenings();
  // Run on the read's thread before an open reads its file, given its path: lets a test hold
  // the read.
  std::function<void(const QString&)> documentReadBegins;
  // Changes each time New or an open (of another file, or of the same one again) replaces the
  // document.
  std::uint64_t documentGeneration() const { return documentWork_.generation(); }
  // The token of work that lands on the open document when it ends (a photo dropped on the
  // sheet being imported): taken when it starts, asked when it lands. It is part of the
  // document's change: "Save changes?" is asked while any is under way and its Save waits for
  // it; once another document has taken the open one's place, it lands nowhere.
  DocumentWork::Hold holdDocumentWork() { return documentWork_.hold(); }
  // The same for work on a sticker (a background removed or filled, a trace, a bake, a union),
  // part of the document's change only while a placement on its sheet shows the sticker.
  DocumentWork::Hold holdStickerWork(DocumentWork::Kind kind, const Uuid& stickerID) {
    return documentWork_.hold(kind, stickerID);
  }
  int documentWorkUnderWay() const { return documentWork_.underWay(); }
  // The same, by what the work does, for the texts that tell it.
  std::map<DocumentWork::Kind, int> documentWorkUnderWayByKind() const {
    return documentWork_.underWayByKind();
  }
  // Whether work holding `work` may change the sticker: a library sticker belongs to every
  // document, a document's own asset only to the document it came with.
  bool mayChangeSticker(const DocumentWork::Hold& work, const Uuid& stickerID) const;
  // A document is being read to replace the open one, or Save is writing it. The window takes
  // no edits or commands meanwhile: an edit would be lost when the document is swapped, or in
  // no file when the New, Open or Quit that asked for the save goes on; a Save As or Quit
  // would start beside the save under way, which then has the last word.
  bool isDocumentBusy() const { return isOpeningDocument() || documentFiles_.isSaving(); }
  // To the document's file, or through the save panel for an untitled document.
  bool save();
  bool saveAs();
  // Writes the layout to `target` (".glimra" added when it has no extension) and makes it
  // the document's file; on failure shows the error and changes nothing. The layout is copied
  // at once and written on a worker after any save under way; the document is busy until then
  // (busy cursor from half a second on), the events going on meanwhile. A file another
  // program put at the document's own file since it was opened or saved is first moved aside
  // under a dated name, and the user told where.
  bool writeDocument(const QString& target);
  // Waits for the saves under way and takes their outcomes in, a failure only logged: for
  // when the process is ending and nobody can be told. What they kept aside is noted for the
  // next start, and so is what an alert still up tells of.
  void finishSaves();
  // The file a save under way writes that holds the open document as it stands, if one does:
  // once it has ended, nothing is left unsaved unless it failed.
  std::optional<QString> saveHoldingDocument() const;
  // The open document was reopened from the file it was kept in when the process last ended,
  // which it counts as holding it from now on, as long as neither changes.
  void reopenedFromKeptFile(const QString& path);
  // That file, if it still holds the open document as it stands: nothing to keep again.
  std::optional<QString> keptFileHoldingDocument() const;
  // The open document's files: its writer, the saves under way, the file it was kept in when
  // the process last ended before it was saved (removed once the document is saved or its
  // changes are given up), and the keep at a signal.
  DocumentFiles& documentFiles() { return documentFiles_; }
  // The open document's layout as it stands, copied for writing elsewhere.
  LayoutSaveSnapshot layoutSaveSnapshot() const;
  // What puts the files of the stickers placed now in place, for whatever is about to read
  // them (see stickerFilesReady); empty when they are in place.
  std::function<void()> placedStickerFilesReady() const;
  // The sheet settings with the background image embedded when it names a usable image.
  SheetSettings sheetSettingsForSaving() const;
  QString defaultLayoutFileName() const;

  // The open document has changes a replacement would lose: it is modified, or work is on its
  // way to it.
  bool hasChangesToAsk() const;
  // "Save changes?" for the open document, the one question New, Open, a file handed over,
  // closing the window and Quit ask; asked only when it has changes to ask about. Nothing when
  // the caller is not to go on (Cancel, a Save not written). A save under way (the automatic
  // one writing) is waited for first, with a Cancel, and only what it leaves unsaved is asked
  // about. Save goes on only once the document as it stands is in the file: the work under way
  // on it is waited for first, with what it is shown and a Cancel, so that one write holds it,
  // and what lands while the write runs is written too. Don't Save goes on with the changes
  // still there, and hands back what it gave up, for what then takes the document's place to
  // carry out; kept until then, it holds the automatic save back.
  std::optional<DocumentGiveUp> askToSaveChanges();
  // Waits for the saves under way (an automatic save writing), showing it: false when the user
  // cancels, or when one of them fails, which is told even when the same failure was before.
  bool waitForSavesUnderWay();
  // A "Save changes?" question is up, from its alert to the end of the save it may start, or
  // Save is writing the document. Files handed over meanwhile wait for the answer: the question
  // names the document that is open, and no answer throws away a file the user asked for.
  bool isAskingOrSaving() const { return savePrompts_ > 0 || documentFiles_.isSaving(); }
  // Held while such a question is up; askingOrSavingEnded tells when the last question and
  // the last write have gone.
  class SavePromptScope {
   public:
    explicit SavePromptScope(AppState& state);
    ~SavePromptScope();
    SavePromptScope(const SavePromptScope&) = delete;
    SavePromptScope& operator=(const SavePromptScope&) = delete;

   private:
    QPointer<AppState> state_;
  };

  void resetToNewDocument(UndoManager* undoManager);
  DocumentSnapshot captureSnapshot() const;
  void clearDirtyIfEmptyUntitled();

  // Templates: the layout with every used sticker replaced by a numbered placeholder, fresh
  // identifiers and a locked layout. The open document is not changed.
  bool saveAsTemplate();
  QString defaultTemplateFileName() const;
  bool writeTemplate(const QString& target);
  // The sheet preview with the placeholders (sticker ID -> PNG) in place of those stickers'
  // images.
  std::optional<QByteArray> makeTemplatePreview(const std::map<Uuid, QByteArray>& placeholders);

  // The "Document Assets" library group.
  void installDocumentAssetsGroup(const std::vector<Sticker>& stickers);
  void removeDocumentAssetsGroup();
  bool isDocumentAssetSticker(const Uuid& stickerID) const;
  // The sticker whose image may change for this placement alone: the placement's sticker when
  // it is already a document asset, else a new copy in "Document Assets" that the placement
  // now uses. Nothing when no placement has the ID.
  std::optional<Uuid> documentAssetStickerID(const Uuid& placementID, const Sticker& sticker);

  // Saves a document with a file 3 seconds after its last change, when "autoSave" is on. The
  // layout is copied on the main thread and written on a worker; it counts as saved when the
  // write succeeded and nothing changed meanwhile. A save that falls due while one writes
  // follows it; a failed write is shown as a failed Save shows it, once: the same file failing
  // again is not shown again until a save succeeded or the user chose Save.
  void startAutosave();
  void autosaveIfNeeded();
  bool isAutosaving() const { return autosaving_; }

  // --- Cut layers and cut paths --------------------------------------------------------------
  // The layer a sticker's views show: the selected layer when the sticker has it, else its
  // first. The edit commands instead work on the selected layer, or the first when none is
  // selected, and change nothing when the sticker lacks the selected layer.
  void beginPathEditing(const Uuid& stickerID, std::optional<Uuid> placementID);
  void selectCutLayer(std::optional<Uuid> layerID, const Uuid& stickerID);
  // Selects again the layer last chosen for the one sticker the selection shows.
  void syncCutLayerSelection();
  std::optional<CutPath> activeCutPath(const Sticker& sticker) const;
  std::optional<ActiveCutLayerInfo> activeCutLayerInfo(const Sticker& sticker) const;

  // Path editor. Live steps of a drag register nothing; the commit registers one "Edit Path"
  // step back to the path from before the drag. Undoing a path edit offers no redo.
  void moveCutPathNode(const Uuid& stickerID, NodeID node, Point to);
  void moveCutPathNodes(const Uuid& stickerID, const std::map<NodeID, Point>& positions);
  // `outHandle` picks the handle; `symmetric` mirrors the opposite one through the node.
  void moveCutPathHandle(const Uuid& stickerID, NodeID node, bool outHandle, bool symmetric,
                         Point to);
  void setActiveCutPath(const Uuid& stickerID, const CutPath& path);
  void commitCutPathEdit(const Uuid& stickerID, const CutPath& before, UndoManager* undoManager);
  void setCutLayerPath(const Uuid& stickerID, const Uuid& layerID, const CutPath& path);
  void toggleNodeSmooth(const Uuid& stickerID, NodeID node, UndoManager* undoManager);
  void insertCutPathNode(const Uuid& stickerID, NodeID segment, double t, UndoManager* undoManager);
  void deleteCutPathNode(const Uuid& stickerID, NodeID node, UndoManager* undoManager);
  // The IDs name nodes of the path as it is before the call.
  void deleteSelectedCutPathNodes(const Uuid& stickerID, const std::set<NodeID>& nodes,
                                  UndoManager* undoManager);

  // Traces the edited layer's single outline again in the background; the result is kept
  // only when the layer still has the merge on and still has the path that was traced.
  void refreshSingleOutline(const Uuid& stickerID);
  void setCutLayerKind(const Uuid& stickerID, const Uuid& layerID, StickerCutLayer::Kind kind);
  void setCutLayerAppliesMargin(const Uuid& stickerID, const Uuid& layerID, bool applies);

  // Switches the edited layer between perforation and kiss cut. A perforation must pass the
  // knife-pressure warning; turning it off removes the peel tabs the layer carried.
  void setCutLayerPerfCut(bool perfCut, const Uuid& stickerID, UndoManager* undoManager);
  // The warning's gate, shared by every editor of a high knife pressure: true when the
  // change may stand. One answer stands for 0.5 s after the warning closed.
  bool knifePressureGateKeepsChange();
  // Shows the warning; true unless the user answered "Nevermind" (no dialogs: false).
  bool confirmHighKnifePressure();

  // Shows or hides a layer, one undo step; hiding takes away the peel tabs the layer carried,
  // which the undo puts back.
  void setCutLayerVisible(const Uuid& stickerID, const Uuid& layerID, bool visible,
                          UndoManager* undoManager);
  void deleteCutLayer(const Uuid& stickerID, const Uuid& layerID, UndoManager* undoManager);
  // The undo of a deletion: no redo, and the document is not marked.
  void reinsertCutLayer(const Uuid& stickerID, std::size_t index, const StickerCutLayer& layer,
                        const Uuid& layerID);

  // Margins are kept within -10...10 mm and radii within 0...50 mm, in steps of 0.1 mm;
  // not a number becomes the upper end.
  static double normalizedCutMarginMM(double value);
  static double normalizedCornerRadiusMM(double value);
  void setCutLayerMargin(const Uuid& stickerID, const Uuid& layerID, double marginMM);
  void setCutLayerCornerRadius(const Uuid& stickerID, const Uuid& layerID, double radiusMM);
  void setActiveCutLayerMargin(const Uuid& stickerID, double marginMM);
  void setActiveCutLayerCornerRadius(const Uuid& stickerID, double radiusMM);
  // The end of a slider drag: one step back to the value the drag started from.
  void commitCutMargin(const Uuid& stickerID, double fromMM, UndoManager* undoManager);
  void commitCornerRadius(const Uuid& stickerID, double fromMM, UndoManager* undoManager);

  // Turns the edited layer's single outline, corner radius and margin into its path.
  QCoro::Task<void> bakeCutPath(Uuid stickerID, double widthMM, double heightMM,
                                UndoManager* undoManager);
  void smoothCutPaths(const Uuid& stickerID, UndoManager* undoManager);
  // Replaces the visible layers by one holding `path`, their union traced by the caller.
  void unionCutPaths(const Uuid& stickerID, const CutPath& path, UndoManager* undoManager);
  void resetCutPath(const Uuid& stickerID, const CutPath& path, const QString& actionName,
                    UndoManager* undoManager);
  // Gives a layer a new source: path, kind and margin switch, and a margin when one is given.
  // One step under `actionName` restores the whole layer, and its undo offers a redo.
  void changeCutLayerSource(const Uuid& stickerID, const Uuid& layerID, StickerCutLayer::Kind kind,
                            const CutPath& path, bool appliesCutMargin,
                            std::optional<double> marginMM, const QString& actionName,
                            UndoManager* undoManager);
  // The undo and redo of a union: the whole layer list and the selected layer.
  void restoreCutLayers(const Uuid& stickerID, std::vector<StickerCutLayer> layers,
                        std::optional<Uuid> selectedLayerID, UndoManager* undoManager);

  // Re-outlines paths through a raster of `size`'s aspect off the main thread, as
  // traceOutline does. Empty: the shared tracer. Tests put a tracer here whose completions
  // they order themselves.
  std::function<QCoro::Task<std::optional<CutPath>>(std::vector<CutPath> paths, Size size,
                                                    double factor)>
      outlineTracer;
  QCoro::Task<std::optional<CutPath>> traceOutlineInBackground(std::vector<CutPath> paths,
                                                               Size size, double factor);

  // --- Sheet packing -------------------------------------------------------------------------
  // Whether a pack cycle has started and some library sticker has been placed in it.
  bool hasUnpackedStickersRemaining() const;
  // Empties the sheet and fills it with library stickers, each once: those the cycle has not
  // placed yet first, or all of them in a random order when shuffled. Both packings measure
  // the stickers' cuts on the cut pool and land later, as one step, among cutEdits().
  void packSheet(bool shuffle, UndoManager* undoManager);
  // Repositions the placements; those that do not fit stand in a column right of the sheet.
  void autoArrangeSheet(UndoManager* undoManager);
  // The undo targets. The packing's undo registers the crop flags it puts back, so that its
  // redo sets them again under the packing's name.
  void undoPackSheet(std::vector<Placement> placements, std::set<Uuid> selection,
                     std::set<Uuid> autoPackedStickerIDs, const std::map<Uuid, bool>& cropFlags,
                     UndoManager* undoManager);
  void restorePlacements(std::vector<Placement> placements);

  // The pool edits resolve the cuts they measure on; none when each lands at once.
  QThreadPool* cutPool() const { return cutPool_; }
  // The edits that resolve cuts before they land, landing in the order given.
  CutEditQueue& cutEdits() { return cutEdits_; }
  // An edit given now that lands on the open document once measured, as one step named
  // `actionName` that stands on `undoManager`'s stack from now (PendingEdit); `regive` gives
  // the same edit again, as the redo of an Undo that took it back while it waited. On
  // `stickerID` when given: then it is the document's change only while the sticker is placed.
  std::shared_ptr<PendingEdit> givePendingEdit(DocumentWork::Kind kind, QString actionName,
                                               UndoManager* undoManager,
                                               std::function<void()> regive,
                                               std::optional<Uuid> stickerID = std::nullopt);
  // Edits given for the open document that have not landed, by what they do.
  std::map<DocumentWork::Kind, int> pendingEditsUnderWayByKind() const;
  int pendingEditsUnderWay() const;
  // Resumes once no edit given for the open document waits to land: what draws the sheet for
  // the printer or a file draws it with them.
  QCoro::Task<void> pendingEditsLanded() const;
  // The same for at most `within` on the clock: false when some had not landed by then.
  QCoro::Task<bool> pendingEditsLanded(Clock::Duration within);

 signals:
  void libraryChanged();
  void placementsChanged();
  // A library sticker was placed (addSticker), as `placementID`.
  void stickerPlaced(const Uuid& placementID);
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
  void lastSavedChanged();
  void selectedCutLayerIDChanged();
  void isDocumentBusyChanged();
  void documentWorkChanged();
  void askingOrSavingEnded();

 private:
  // A packing planned with the cut boxes known: false, changing nothing, when it lacked some.
  bool packSheetWith(bool shuffle, PackCutBoxes& boxes, UndoManager* undoManager);
  bool autoArrangeSheetWith(PackCutBoxes& boxes, UndoManager* undoManager);
  static QCoro::Task<void> packWhenMeasured(
      QPointer<AppState> self, PendingEdit& edit,
      std::function<bool(AppState&, PackCutBoxes&, UndoManager*)> pack);

  Clock* clock_;
  UserDefaults* defaults_;
  KnownPrinterStore* knownPrinters_;
  Dialogs* dialogs_;
  QThreadPool* cutPool_;
  CutEditQueue cutEdits_;
  KeptAsideTeller keptAsideTeller_{*defaults_, dialogs_};

  StickerLibrary library_{};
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
  std::optional<QDateTime> lastSaved_{};
  std::optional<Uuid> selectedCutLayerID_{};

  PrintQueue printQueue_{*this};
  CanvasView canvasView_{*this};
  EditSession editSession_{*this};
  // The opens under way, in the order asked.
  struct Opening;
  std::vector<std::shared_ptr<Opening>> openings_;
  // Its read has taken a while: the wait box offers to give it up.
  void offerToGiveUp(const std::shared_ptr<Opening>& opening);
  // It is no longer under way: ended, or given up (`abandoned`).
  void endOpening(Opening& opening, bool abandoned);
  DocumentWork documentWork_{[this](const Uuid& stickerID) { return isOnSheet(stickerID); }};
  bool isOnSheet(const Uuid& stickerID) const;
  int savePrompts_ = 0;
  void noteAskingOrSavingMayHaveEnded();
  DocumentFiles documentFiles_{*this};
  using PendingSave = DocumentFiles::PendingSave;
  // Copies the layout and starts writing it to `path`. `namesFile`: the file becomes the
  // document's (Save, Save As) rather than being its file already (the automatic save).
  std::shared_ptr<PendingSave> startSave(const QString& path, bool namesFile);
  // Takes a written save's outcome in (once): whether the file was written. A failure is
  // shown when `reported`, else logged.
  bool finishSave(PendingSave& save, bool reported);
  // Counts the changes that marked the document modified, so that a save knows whether the
  // document changed while it wrote.
  std::uint64_t documentEdits_ = 0;
  bool autosaving_ = false;
  bool autosaveAgain_ = false;
  // An automatic save fell due while something held it back (a question, a give-up, Save
  // writing): looked at again when that ends.
  bool autosaveHeldBack_ = false;
  void autosaveIfHeldBack();
  // The file an automatic save failed to write, once the user was told: its later failures are
  // only logged, until a save succeeds or the user saves.
  std::optional<QString> autosaveFailureTold_;
  QCoro::Task<void> autosave();

  // The copies whose images are being copied to last, oldest first: the latest goes on the
  // clipboard when it is done.
  struct ClipCopy;
  std::vector<std::shared_ptr<ClipCopy>> clipCopies_;
  QCoro::Task<void> finishClipCopy(std::shared_ptr<ClipCopy> copy);
  void pasteClips(const std::vector<PlacementClip>& clips, UndoManager* undoManager);
  // What no prune of the assets folders may remove: the files the library shows, and the
  // images a copy under way is reading.
  std::set<QString> assetFilesInUse() const;

  // A document's file as read, nothing of it written yet.
  struct ReadDocument;
  // A document read and its images written, ready to be swapped in.
  struct OpenedDocument;
  static ReadDocument readDocumentFile(const QString& absolutePath);
  // `libraryInUse`: the files library stickers show, which the document's folder keeps.
  static OpenedDocument writeDocumentImages(ReadDocument read,
                                            const std::set<QString>& libraryInUse);
  void adoptOpenedDocument(OpenedDocument opened, const QString& absolute, UndoManager* undoManager,
                           bool remembered = true);
  // Waits for the work under way on the open document, showing it: false when the user
  // cancels.
  bool waitForDocumentWork();
  // Open's panel after the prompt; the file chosen opens in place of the document.
  void presentOpenPanel(UndoManager* undoManager, DocumentGiveUp givenUp);
  // The give-ups "Don't Save" handed out and not yet carried out or dropped: the automatic save
  // writes nothing meanwhile.
  friend class DocumentGiveUp;
  int giveUpsHeld_ = 0;
  // Edits made as work on its way landed, among documentEdits_.
  std::uint64_t landedEdits_ = 0;
  // The changes given up as the document goes without being replaced (the quit).
  void discardChanges();
  void giveUpReleased(std::uint64_t generation);
  // The automatic save falls due 3 seconds from now, when it is on.
  void scheduleAutosave();
};

}  // namespace glimra

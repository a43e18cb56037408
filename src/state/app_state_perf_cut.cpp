#include <QObject>
#include <QUrl>
#include <chrono>

#include "platform/dialogs.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "state/cut_layer_lookup.h"
#include "state/document_activity_watch.h"

namespace glimra {

namespace {

constexpr std::string_view kSuppressWarningKey = "suppressKnifePressureWarning";
// One answer covers every request that follows within this time.
constexpr Clock::Duration kAnswerStands = std::chrono::milliseconds(500);
const char* const kSupportPage = "https://glimra.app/support/#cut-settings";

}  // namespace

void AppState::setCutLayerPerfCut(bool perfCut, const Uuid& stickerID, UndoManager* undoManager) {
  const auto at = editedCutLayer(*this, stickerID);
  if (!at) return;
  const StickerCutLayer& layer = layerAt(library_, *at);
  const Uuid layerID = layer.id;
  const bool old = layer.perfCut;
  if (old == perfCut) return;
  const bool wasModified = documentModified_;
  const auto affected =
      placementsWithPeelTabOnLayer(*this, library_.stickerAt(at->sticker), layerID);

  changeLayer(*this, *at, [&](StickerCutLayer& target) { target.perfCut = perfCut; });

  // A redo repeats a switch whose warning was answered when it was first made: it asks nothing,
  // so a run of redos goes through. The undo of a switch to kiss cut is a switch of its own.
  const bool redoing = undoManager != nullptr && undoManager->isRedoing();
  if (perfCut && !redoing) {
    // The layer shows the perforation while the warning is open, and the warning's event loop
    // may run other edits or an autosave meanwhile: afterwards the layer is found again by ID.
    const DocumentActivityWatch watch(*this);
    const bool keep = knifePressureGateKeepsChange();
    if (!keep) {
      if (const auto again = cutLayerOfFirstSticker(*this, stickerID, layerID)) {
        changeLayer(*this, *again, [&](StickerCutLayer& target) { target.perfCut = old; });
      }
      // The earlier flag is right only if nothing touched the document meanwhile; after
      // another edit, or a save that may have written the refused setting, it stays modified
      // so that the next save writes the layer as it is now.
      if (watch.sawActivity()) {
        markDirty();
      } else {
        setDocumentModified(wasModified);
      }
      return;
    }
  } else if (!perfCut) {
    // Peel tabs need a perforated layer; a tab this layer carried goes, not to another layer.
    removePeelTabs(*this, affected);
  }

  markDirtyIfPlaced(stickerID);
  registerGuardedUndo(*this, undoManager,
                      perfCut ? QStringLiteral("Set Perf-Cut") : QStringLiteral("Set Kiss-Cut"),
                      [old, stickerID, undoManager](AppState& self) {
                        self.setCutLayerPerfCut(old, stickerID, undoManager);
                      });
}

bool AppState::knifePressureGateKeepsChange() {
  if (clock().now() < knifePressureWarningSuppressedUntil) return !lastKnifePressureWarningReverted;
  if (defaults().boolean(kSuppressWarningKey).value_or(false)) return true;
  const bool keep = confirmHighKnifePressure();
  knifePressureWarningSuppressedUntil = clock().now() + kAnswerStands;
  lastKnifePressureWarningReverted = !keep;
  return keep;
}

bool AppState::confirmHighKnifePressure() {
  // Without dialogs nobody can agree to the risk, so the change is taken back.
  if (!dialogs_) return false;
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.message = QStringLiteral("High knife pressure can damage your printer");
  alert.informativeText =
      QStringList{
          QStringLiteral("Perf-cut and high pressure jobs can:"),
          QString(),
          QStringLiteral("\u2022  Cut through media into the cutting strip"),
          QStringLiteral("\u2022  Wear out the strip or blade faster"),
          QStringLiteral("\u2022  Cause jams or hardware damage"),
          QString(),
          QStringLiteral("Increase pressure in small steps and test before bulk jobs."),
      }
          .join(QLatin1Char('\n'));
  alert.buttons = {QStringLiteral("OK"), QStringLiteral("More info..."),
                   QStringLiteral("Nevermind")};
  alert.checkboxTitle = QStringLiteral("Do not show this again");

  const AlertAnswer answer = dialogs_->runAlert(alert);
  if (answer.checkboxChecked) defaults().setBool(kSuppressWarningKey, true);
  switch (answer.button) {
    case 1:
      dialogs_->openUrl(QUrl(QString::fromLatin1(kSupportPage)));
      return true;
    case 2:
      return false;
    default:
      return true;
  }
}

}  // namespace glimra

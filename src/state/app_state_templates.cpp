/*
 * Saves the current sheet as a template in which numbered placeholder images stand for the
 * stickers. saveAsTemplate asks for a target and hands it to writeTemplate, which renders a
 * placeholder per placed sticker, has makeTemplatePreview draw the sheet with them, builds a
 * document and lets makePlaceholders swap images and identifiers before the file is written. The
 * preview step changes the live library while it renders and then puts the fields back; the
 * identifier swap touches the built document alone.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <set>

#include "model/file_kind.h"
#include "model/session_document.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "state/app_state.h"
#include "state/document_file.h"
#include "state/document_texts.h"
#include "state/recent_documents.h"

namespace glimra {
namespace {

constexpr int kPreviewMaxDimension = 512;
constexpr double kPlaceholderMaxSide = 1024;
// Used for both sides when a sticker's pixel size is unknown, so its placeholder is requested as
// 512 by 512.
constexpr double kUnknownImageSide = 512;

QString templateExtension() {
  return QString::fromUtf8(FileKind::tmpl().extension.data(), FileKind::tmpl().extension.size());
}

// Turns the written document's stickers into numbered placeholders under new identifiers and
// points the placements at them. Each sticker is kept once (a library may list one sticker
// in two groups), so the identifiers pair up one to one.
void makePlaceholders(SessionDocument& document, const std::map<Uuid, QByteArray>& placeholders) {
  std::map<Uuid, Uuid> renamed;
  std::vector<SessionStickerAsset> stickers;
  for (SessionStickerAsset& asset : document.stickers) {
    if (renamed.contains(asset.id)) continue;
    // Looked up before the identifier changes, since the map is keyed by the old one. A sticker
    // without a placeholder makes at() throw, which ends writeTemplate in its catch before the
    // file is written.
    const QByteArray& png = placeholders.at(asset.id);
    const Uuid fresh = Uuid::random();
    renamed.emplace(asset.id, fresh);
    asset.id = fresh;
    // Counts the stickers kept so far, so a skipped duplicate leaves no gap: the first is Image 1,
    // the next one kept is Image 2.
    asset.name = "Image " + std::to_string(stickers.size() + 1);
    asset.imageData = png;
    asset.thumbnailData = png;
    asset.imageFileExtension = "png";
    asset.originalFileName = "placeholder.png";
    asset.sourceFileName = "placeholder.png";
    asset.sourceFileHash.reset();
    asset.isPlaceholder = true;
    asset.cropRasterToCutLine = true;
    stickers.push_back(std::move(asset));
  }
  // Replaced after the loop, which moves assets out of the old list while walking it.
  document.stickers = std::move(stickers);
  for (Placement& placement : document.placements) {
    if (const auto found = renamed.find(placement.stickerID); found != renamed.end()) {
      placement.stickerID = found->second;
    }
  }
}

}  // namespace

QString AppState::defaultTemplateFileName() const {
  const std::optional<QString>& source = documentURL_ ? documentURL_ : templateSourceURL;
  QString base = documentTitleFor(source);
  if (base.isEmpty()) base = QStringLiteral("Untitled");
  const QString suffix = QLatin1Char('.') + templateExtension();
  // A title that already carries the extension would otherwise get it twice. The comparison is
  // case-sensitive.
  return base.endsWith(suffix) ? base : base + suffix;
}

bool AppState::saveAsTemplate() {
  if (dialogs_ == nullptr) return false;
  SavePanel panel;
  panel.title = QStringLiteral("Save as Template");
  panel.allowedSuffixes = {templateExtension()};
  // With a known template source the panel proposes that same file in its own folder; otherwise
  // the name comes from the document title.
  if (templateSourceURL) {
    const QFileInfo source(*templateSourceURL);
    panel.directory = source.absolutePath();
    panel.suggestedName = source.fileName();
  } else {
    panel.suggestedName = defaultTemplateFileName();
  }
  const auto chosen = dialogs_->chooseSaveLocation(panel);
  if (!chosen || chosen->isEmpty()) return false;
  QString target = *chosen;
  // A suffix the user typed is kept: Labels gets the template extension, while Labels.v2 already
  // has the suffix v2 and stays.
  if (QFileInfo(target).suffix().isEmpty()) target += QLatin1Char('.') + templateExtension();
  return writeTemplate(target);
}

bool AppState::writeTemplate(const QString& target) {
  const QString path = QFileInfo(target).absoluteFilePath();
  try {
    std::set<Uuid> used;
    for (const Placement& placement : placements_) used.insert(placement.stickerID);

    std::map<Uuid, QByteArray> placeholders;
    // A sticker listed in two groups is visited twice; the second visit finds its placeholder and
    // returns.
    library_.forEachSticker([&](const Sticker& sticker) {
      if (!used.contains(sticker.id) || placeholders.contains(sticker.id)) return;
      const Size pixels =
          sticker.imagePixelSize().value_or(Size{kUnknownImageSide, kUnknownImageSide});
      auto png = templatePlaceholderRenderer
                     ? templatePlaceholderRenderer(pixels.width, pixels.height, kPlaceholderMaxSide)
                     : std::nullopt;
      // A template must never point its placements at a sticker it does not hold.
      if (!png || png->isEmpty()) {
        throw FileError("The placeholder image for “" + sticker.name + "” could not be made.");
      }
      placeholders.emplace(sticker.id, std::move(*png));
    });

    const QByteArray preview = requireSheetPreview(makeTemplatePreview(placeholders));
    SessionDocument document = SessionDocument::build(
        Uuid::random(), placements_, sheetSettingsForSaving(), library_.groups(), preview);
    document.isTemplate = true;
    document.layoutLocked = true;
    makePlaceholders(document, placeholders);
    writeDocumentFile(document, path);
  } catch (const std::exception& error) {
    showDocumentError(
        dialogs_,
        QStringLiteral("The template “%1” could not be saved.").arg(QFileInfo(path).fileName()),
        error);
    return false;
  }
  // Reached after a successful write alone, so a failed save leaves the template source and the
  // recent list as they were.
  templateSourceURL = path;
  noteRecentDocument(*defaults_, path);
  return true;
}

std::optional<QByteArray> AppState::makeTemplatePreview(
    const std::map<Uuid, QByteArray>& placeholders) {
  const QString folderPath = QDir::tempPath() + QStringLiteral("/GlimTemplatePreview-") +
                             QString::fromStdString(Uuid::random().text());
  QDir().mkpath(folderPath);
  const QDir folder(folderPath);

  struct Swapped {
    StickerLocation location;
    std::string placeholderFile;
    std::optional<std::string> fileURL;  // the sticker's own, put back afterwards
    bool cropRasterToCutLine;
  };
  std::vector<Swapped> swapped;
  // A sticker in two groups is swapped at both locations, and both entries name the same file.
  library_.forEachSticker([&](StickerLocation location, const Sticker& sticker) {
    const auto found = placeholders.find(sticker.id);
    if (found == placeholders.end()) return;
    const QString file =
        folder.filePath(QString::fromStdString(sticker.id.text()) + QStringLiteral(".png"));
    // Leaving the lambda closes the file, which flushes it before the renderer runs.
    QFile out(file);
    // A placeholder that cannot be written leaves that sticker's own image in the preview.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(found->second) != found->second.size()) {
      return;
    }
    swapped.push_back({location, file.toStdString(), sticker.fileURL, sticker.cropRasterToCutLine});
  });

  if (!swapped.empty()) {
    updateLibrary([&swapped](std::vector<StickerGroup>& library) {
      for (const Swapped& entry : swapped) {
        Sticker& sticker = library[entry.location.group].stickers[entry.location.sticker];
        sticker.fileURL = entry.placeholderFile;
        sticker.cropRasterToCutLine = true;
      }
    });
  }
  // The renderer returns a callable, which is run here at once. It has to finish before the
  // library is restored and the folder removed, because until then the stickers point at the
  // placeholder files.
  auto preview =
      sheetPreviewRenderer ? sheetPreviewRenderer(*this, kPreviewMaxDimension)() : std::nullopt;
  if (!swapped.empty()) {
    updateLibrary([&swapped](std::vector<StickerGroup>& library) {
      for (const Swapped& entry : swapped) {
        // Locations are plain indices, so an entry whose group or sticker no longer exists is
        // skipped instead of indexing past the end.
        if (entry.location.group >= library.size()) continue;
        auto& stickers = library[entry.location.group].stickers;
        if (entry.location.sticker >= stickers.size()) continue;
        stickers[entry.location.sticker].fileURL = entry.fileURL;
        stickers[entry.location.sticker].cropRasterToCutLine = entry.cropRasterToCutLine;
      }
    });
  }
  QDir(folderPath).removeRecursively();
  return preview;
}

}  // namespace glimra

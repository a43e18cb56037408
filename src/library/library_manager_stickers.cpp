// New stickers from image files: the stored copy, its fingerprint, the re-encoding of very
// large images, and the standard trace that gives new raster stickers their first outline.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/auto_tracer.h"
#include "library/library_manager.h"
#include "library/scan_count.h"
#include "model/heif_image.h"
#include "model/image_bytes_reader.h"
#include "model/svg_import.h"
#include "platform/file_io.h"
#include "platform/line_logger.h"
#include "platform/sha256.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"

namespace glimra {
namespace {

constexpr qint64 kHashBufferBytes = 65536;

// Whether a file's bytes look like an image a reader can decode: their format and size can be
// told from their header.
bool looksDecodable(const QByteArray& bytes) {
  ImageBytesReader reader(bytes);
  if (reader->canRead() && reader->size().isValid()) return true;
  return HeifImage::pixelSize(bytes).has_value();
}

bool isSVG(const QString& path) {
  return QFileInfo(path).suffix().toLower() == QLatin1String("svg");
}

bool defaultPerfCut(const AppState* state) {
  return state != nullptr && state->defaults().boolean("defaultPerfCut").value_or(false);
}

// The first cut layer of a new sticker, "Cut 1"; a margin applies only to a found outline.
StickerCutLayer firstCutLayer(const CutPath& path, StickerCutLayer::Kind kind, double marginMM,
                              bool perfCut) {
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = "Cut 1";
  layer.path = path;
  layer.visible = true;
  layer.perfCut = perfCut;
  layer.cutMarginMM = marginMM;
  layer.appliesCutMargin = path != CutPath::unitRectangle();
  layer.cornerRadiusMM = 0;
  layer.kind = kind;
  return layer;
}

}  // namespace

std::optional<std::string> LibraryManager::fileSHA256Hex(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  Sha256 hash;
  QByteArray buffer(kHashBufferBytes, Qt::Uninitialized);
  for (;;) {
    const qint64 read = file.read(buffer.data(), buffer.size());
    if (read <= 0) break;
    hash.add(QByteArrayView(buffer.constData(), read));
  }
  return hash.hex();
}

std::optional<QByteArray> LibraryManager::downsampledImageData(const QByteArray& file,
                                                               const QByteArray& format) {
  QBuffer source;
  source.setData(file);
  if (!source.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader reader(&source, format);
  // Phone photos are stored sideways with an orientation tag; the tag is not carried into
  // the re-encoding, so the turn is applied to the pixels instead, and the limits apply to
  // the image as it is seen.
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  if (!stored.isValid() || stored.isEmpty()) return std::nullopt;
  const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
  const QSize seen = turned ? stored.transposed() : stored;
  const int w = seen.width();
  const int h = seen.height();
  if (w <= kDownsampleAboveWidth && h <= kDownsampleAboveHeight) return std::nullopt;

  const double scale = std::min(double(kDownsampledWidth) / w, double(kDownsampledHeight) / h);
  const long maxPixelSize = std::lround(std::max(w, h) * scale);
  const double factor = double(maxPixelSize) / std::max(w, h);
  const QSize target(std::max(1L, std::lround(w * factor)), std::max(1L, std::lround(h * factor)));
  // The reader scales before it turns, so it is asked for the stored orientation.
  reader.setScaledSize(turned ? target.transposed() : target);
  const QByteArray read = reader.format();
  const QImage image = reader.read();
  if (image.isNull() || read.isEmpty()) return std::nullopt;

  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&buffer, read);
  if (!writer.canWrite() || !writer.write(image)) return std::nullopt;
  return bytes;
}

std::optional<LibraryManager::StoredImage> LibraryManager::storeImageFile(
    const QString& path, const QByteArray& bytes, const std::function<bool()>& mayStore) {
  QString extension = QFileInfo(path).suffix().toLower();
  if (extension.isEmpty()) extension = QStringLiteral("png");
  const QString destination = libraryAssetsDirectory() + QLatin1Char('/') +
                              QString::fromStdString(Uuid::random().text()) + QLatin1Char('.') +
                              extension;
  std::optional<QByteArray> smaller;
  if (extension != QLatin1String("svg"))
    smaller = downsampledImageData(bytes, extension.toLatin1());
  if (mayStore && !mayStore()) return std::nullopt;
  try {
    // A file stored as it stands goes without a sync of its own (see Durability), as a plain
    // copy would; a re-encoded one is synced.
    if (smaller) {
      writeFileAtomically(destination, *smaller);
    } else {
      writeCopyAtomically(destination, bytes);
    }
  } catch (const FileError& error) {
    logLine(std::string("[Library] Could not store ") + path.toStdString() + ": " + error.what());
    return std::nullopt;
  }
  return StoredImage{destination, sha256Hex(bytes)};
}

bool LibraryManager::newLayersPerfCut() const {
  return defaultPerfCut(state_);
}

std::optional<QString> LibraryManager::refusalOf(const QString& path) {
  try {
    openRegularFile(path, std::numeric_limits<qint64>::max());
  } catch (const FileError& error) {
    // A file that is gone or may not be read fails as it always did, among those not imported.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) return QString::fromUtf8(error.what());
  }
  return std::nullopt;
}

LibraryManager::ReadImage LibraryManager::readImageFile(const QString& path) {
  ReadImage read;
  read.refusal = refusalOf(path);
  if (read.refusal) return read;
  // All of the user's file is read, once, before anything is written into the library: a read
  // that stalls (a share that stopped answering) then never holds a write the quit waits for.
  // Nor does it hold any image reader: the file is told an image from the bytes read, in
  // memory (image_file_bytes.h).
  QByteArray bytes;
  try {
    bytes = readFile(path);
  } catch (const FileError& error) {
    logLine(std::string("[Library] Could not copy ") + path.toStdString() + ": " + error.what());
    return read;
  }
  // A raster file no reader understands would become a sticker that prints nothing.
  if (!isSVG(path) && !looksDecodable(bytes)) return read;
  read.bytes = std::move(bytes);
  return read;
}

std::optional<Sticker> LibraryManager::makeSticker(const QString& path, const QByteArray& bytes,
                                                   bool perfCut,
                                                   const std::function<bool()>& mayStore) {
  const QFileInfo source(path);
  const auto stored = storeImageFile(path, bytes, mayStore);
  if (!stored) return std::nullopt;

  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.name = source.completeBaseName().toStdString();
  sticker.fileURL = stored->path.toStdString();
  sticker.sourceFileName = source.fileName().toStdString();
  sticker.sourceFileHash = stored->hash;
  if (!isSVG(path)) return sticker;

  // An SVG file is stored as it stands: its shapes are those of the bytes read.
  CutPath outline = CutPath::unitRectangle();
  if (const auto imported = importSVGCutPath(bytes)) outline = CutPath{*imported};
  sticker.cutLayers.push_back(firstCutLayer(outline, StickerCutLayer::Kind::svg, 0, perfCut));
  return sticker;
}

// --- Tracing ---------------------------------------------------------------------------------

CutPath LibraryManager::standardImageTrace(const QString& path) {
  try {
    const auto image =
        AutoTracer::loadImageForTracing(path, AutoTracer::kImportMaximumImageDimension);
    if (!image) return CutPath::unitRectangle();
    return standardImageTrace(*image);
  } catch (const std::exception& error) {
    logLine(std::string("[Library] Could not trace ") + path.toStdString() + ": " + error.what());
    return CutPath::unitRectangle();
  }
}

CutPath LibraryManager::standardImageTrace(const QImage& image) {
  try {
    const auto mask = AutoTracer::foregroundMask(image, AutoTracer::kImportMaskThreshold);
    if (!mask) return CutPath::unitRectangle();
    return AutoTracer::contourPath(*mask, AutoTracer::kImportMaximumImageDimension,
                                   AutoTracer::kImportMinimumArea, AutoTracer::kImportRelativeArea);
  } catch (const std::exception& error) {
    logLine(std::string("[Library] Could not trace an image: ") + error.what());
    return CutPath::unitRectangle();
  }
}

namespace {

// Gives the sticker's traced layers the new outline: the first only, or all of them.
void storeTracedPath(Sticker& sticker, const CutPath& path, bool allTracedLayers, bool perfCut) {
  bool stored = false;
  for (StickerCutLayer& layer : sticker.cutLayers) {
    if (layer.kind != StickerCutLayer::Kind::imageTrace) continue;
    layer.path = path;
    layer.appliesCutMargin = path != CutPath::unitRectangle();
    layer.mergedOutlinePath.reset();
    stored = true;
    if (!allTracedLayers) break;
  }
  if (!stored)
    sticker.cutLayers = {firstCutLayer(path, StickerCutLayer::Kind::imageTrace,
                                       StickerCutLayer::defaultCutMarginMM(), perfCut)};
}

}  // namespace

void LibraryManager::applyTracedPath(const CutPath& path, const QString& fileURL) {
  if (!state_) return;
  const std::string wanted = fileURL.toStdString();
  const auto found = state_->library().findSticker(
      [&wanted](const Sticker& sticker) { return sticker.fileURL == wanted; });
  if (!found) return;
  const bool perfCut = defaultPerfCut(state_);
  const Uuid id = state_->library().stickerAt(*found).id;
  state_->updateSticker(*found,
                        [&](Sticker& sticker) { storeTracedPath(sticker, path, false, perfCut); });
  state_->refreshSingleOutline(id);
}

QCoro::Task<void> LibraryManager::retraceCutPath(QString imageURL, Sticker sticker,
                                                 AppState& state) {
  QPointer<LibraryManager> self(this);
  QPointer<AppState> guard(&state);
  const ScanCount scan(this);
  // The new cut lands on the document later when the sticker is on its sheet: "Save
  // changes?" asks about it meanwhile.
  const DocumentWork::Hold work =
      state.holdStickerWork(DocumentWork::Kind::cutPathTraced, sticker.id);
  co_await awaitLaunchImagesOf({sticker});
  if (!self) co_return;
  const CutPath traced =
      co_await AutoTracer::shared().run([imageURL] { return standardImageTrace(imageURL); });
  if (!self) co_return;
  if (guard && guard->sticker(sticker.id) && guard->mayChangeSticker(work, sticker.id)) {
    const DocumentWork::Hold::Landing landing(work);
    const bool perfCut = defaultPerfCut(guard);
    guard->updateSticker(sticker.id,
                         [&](Sticker& found) { storeTracedPath(found, traced, true, perfCut); });
    guard->refreshSingleOutline(sticker.id);
  }
  setIsDirty(true);
}

}  // namespace glimra

#include "state/placement_clip.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <exception>

#include "model/heif_image.h"
#include "model/image_bytes_reader.h"
#include "model/image_file_bytes.h"

namespace glimra {

namespace {

// The path of a file URL that names an existing regular file holding an image; anything
// else names no image this application could place.
std::optional<std::string> imageFilePath(const std::string& urlText) {
  const QUrl url(QString::fromStdString(urlText), QUrl::StrictMode);
  if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
  const QString path = url.toLocalFile();
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isAbsolute() || !info.exists() || !info.isFile()) {
    return std::nullopt;
  }
  // Told from its first bytes, read into memory: a reader handed the path would hold every
  // other image reader in the process while the file's read stalls (image_file_bytes.h).
  const auto head = ImageFileBytes::readHead(path);
  if (!head || (!ImageBytesReader(head->bytes)->canRead() && !HeifImage::isHeif(head->bytes))) {
    return std::nullopt;
  }
  return info.absoluteFilePath().toStdString();
}

}  // namespace

PlacementClip PlacementClip::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  PlacementClip clip;
  clip.placement = reader.required<Placement>("placement");
  clip.stickerName = reader.required<std::string>("stickerName");
  clip.stickerID = reader.required<Uuid>("stickerID");
  if (const auto url = reader.optional<std::string>("fileURL")) {
    clip.fileURL = imageFilePath(*url);
    clip.imageLost = !clip.fileURL;
  }
  clip.cutLayers = reader.optional<std::vector<StickerCutLayer>>("cutLayers");
  return clip;
}

json::Ordered PlacementClip::toJson() const {
  json::Ordered object = json::Ordered::object();
  object["placement"] = placement.toJson();
  object["stickerName"] = stickerName;
  object["stickerID"] = stickerID.text();
  if (fileURL) {
    object["fileURL"] = QUrl::fromLocalFile(QString::fromStdString(*fileURL))
                            .toString(QUrl::FullyEncoded)
                            .toStdString();
  }
  if (cutLayers) object["cutLayers"] = json::encode(*cutLayers);
  return object;
}

QByteArray PlacementClip::encodeList(const std::vector<PlacementClip>& clips) {
  json::Ordered array = json::Ordered::array();
  for (const auto& clip : clips) array.push_back(clip.toJson());
  return QByteArray::fromStdString(json::writeCompact(array));
}

std::optional<std::vector<PlacementClip>> PlacementClip::decodeList(const QByteArray& data) {
  if (data.size() > kMaximumDataBytes) return std::nullopt;
  try {
    return json::decode<std::vector<PlacementClip>>(
        json::parse(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::unique_ptr<QMimeData> stickerDragMimeData(const Uuid& stickerID) {
  auto data = std::make_unique<QMimeData>();
  const QString text = QString::fromStdString(stickerID.text());
  data->setData(PlacementClip::kStickerIDMimeType, text.toUtf8());
  data->setText(text);
  return data;
}

std::optional<Uuid> stickerIDFromMimeData(const QMimeData& data) {
  if (!data.hasFormat(PlacementClip::kStickerIDMimeType)) return std::nullopt;
  const QByteArray bytes = data.data(PlacementClip::kStickerIDMimeType);
  // A UUID is 36 characters; anything much longer is not one.
  if (bytes.size() > 64) return std::nullopt;
  return Uuid::parse(bytes.trimmed().toStdString());
}

}  // namespace glimra

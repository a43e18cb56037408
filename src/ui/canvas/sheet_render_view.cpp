#include "ui/canvas/sheet_render_view.h"

#include <QImage>
#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

#include "geometry/auto_tracer.h"
#include "model/sheet_background_path.h"
#include "ui/canvas/cut_path_overlay.h"
#include "ui/canvas/peel_tab_icon_overlay.h"
#include "ui/canvas/raster_cover_layout.h"
#include "ui/kit/color.h"

namespace glimra {
namespace {

constexpr double kBackgroundOpacity = 0.85;

std::optional<QImage> loadImage(const std::string& path) {
  return AutoTracer::loadImage(QString::fromStdString(path));
}

// The image scaled to cover `area` keeping its aspect ratio, centred, cut off at its edges.
void paintCovering(QPainter& painter, const QImage& image, const QRectF& area) {
  const double scale = std::max(area.width() / image.width(), area.height() / image.height());
  const QSizeF drawn(image.width() * scale, image.height() * scale);
  const QRectF target(area.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  painter.drawImage(target, image);
  painter.restore();
}

// Each image file is read once per rendering, however many placements show it, as long as
// the decoded images kept stay within a budget; past it an image is read, drawn and let go,
// so a sheet of many large stickers cannot exhaust memory.
class ImageFiles {
 public:
  // The image of `path`, valid until the next call; null when it does not load.
  const QImage* image(const std::string& path) {
    if (const auto found = kept_.find(path); found != kept_.end()) {
      return found->second ? &*found->second : nullptr;
    }
    std::optional<QImage> image = loadImage(path);
    const qint64 bytes = image ? image->sizeInBytes() : 0;
    if (keptBytes_ + bytes <= kBudgetBytes) {
      keptBytes_ += bytes;
      const auto kept = kept_.emplace(path, std::move(image)).first;
      return kept->second ? &*kept->second : nullptr;
    }
    last_ = std::move(image);
    return last_ ? &*last_ : nullptr;
  }

 private:
  static constexpr qint64 kBudgetBytes = qint64{256} * 1024 * 1024;
  std::map<std::string, std::optional<QImage>> kept_;
  qint64 keptBytes_ = 0;
  std::optional<QImage> last_;
};

}  // namespace

void SheetRenderView::paint(QPainter& painter) const {
  const Size sheet = scene.sheetSettings.sizePoints();
  const QRectF sheetRect(0, 0, sheet.width, sheet.height);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipRect(sheetRect, Qt::IntersectClip);
  painter.fillRect(sheetRect, Color::paperWhite().resolved(Appearance::light));

  if (scene.showBackground) {
    const auto path = sheetBackgroundImagePath(scene.sheetSettings, defaultBackgroundPath);
    if (const auto background = path ? loadImage(*path) : std::nullopt) {
      painter.save();
      painter.setOpacity(kBackgroundOpacity);
      paintCovering(painter, *background, sheetRect);
      painter.restore();
    }
  }

  std::vector<Placement> visible;
  std::copy_if(scene.placements.begin(), scene.placements.end(), std::back_inserter(visible),
               [](const Placement& placement) { return placement.visible; });

  ImageFiles files;
  for (const Placement& placement : visible) {
    const Sticker* sticker = scene.sticker(placement.stickerID);
    if (!sticker || !sticker->fileURL) continue;
    const QImage* image = files.image(*sticker->fileURL);
    if (!image) continue;
    painter.save();
    painter.setTransform(placementBoxTransform(placement), true);
    RasterCoverLayout{placement, *sticker}.paint(painter, *image);
    painter.restore();
  }

  if (scene.sheetSettings.supportsCut()) PeelTabIconOverlay{scene, visible}.draw(painter);
  if (scene.isCutPreviewVisible()) CutPathOverlay{scene, visible, 1.0}.draw(painter);
  painter.restore();
}

}  // namespace glimra

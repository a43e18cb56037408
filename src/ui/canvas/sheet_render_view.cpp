#include "ui/canvas/sheet_render_view.h"

#include <QImage>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "geometry/auto_tracer.h"
#include "model/sheet_background_path.h"
#include "model/sheet_units.h"
#include "render/artwork_fill.h"
#include "render/drawable_image.h"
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
  const QSizeF drawn = coverSize(QSizeF(image.size()), area.size());
  const QRectF target(area.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  painter.drawImage(target, image);
  painter.restore();
}

// Sticker images are decoded at about the size they land at, but never below print
// resolution, so a sheet of phone photos neither decodes nor embeds twelve megapixels per
// sticker, and a PDF still prints sharp.
constexpr double kMinimumPixelsPerPoint = 300.0 / kSheetPointsPerInch;

// Images are decoded a few at a time in parallel and let go once drawn, so a sheet of many
// large stickers neither waits on one decode after another nor exhausts memory. They are
// decoded on threads of their own: Qt fills large areas on the threads of its shared pool,
// and the window's painting would wait behind the decodes for them.
constexpr std::size_t kParallelDecodes = 8;

struct StickerArt {
  const Placement* placement;
  const Sticker* sticker;
};

std::optional<QImage> decodeArt(const StickerArt& art, double pixelsPerPoint,
                                const std::unordered_map<std::string, QImage>* decoded) {
  if (decoded != nullptr) {
    if (const auto found = decoded->find(*art.sticker->fileURL); found != decoded->end())
      return found->second;
  }
  const RasterCoverLayout layout{*art.placement, *art.sticker};
  const auto drawable = PrintJobRenderer::loadImageForDrawing(
      QString::fromStdString(*art.sticker->fileURL), [&layout, pixelsPerPoint](QSizeF stored) {
        return layout.imageRect(stored).size() * pixelsPerPoint;
      });
  if (!drawable) return std::nullopt;
  return drawable->pixels;
}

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

  const double pixelsPerPoint = std::max(
      std::sqrt(std::abs(painter.deviceTransform().determinant())), kMinimumPixelsPerPoint);
  std::vector<StickerArt> arts;
  for (const Placement& placement : visible) {
    const Sticker* sticker = scene.sticker(placement.stickerID);
    if (sticker && sticker->fileURL) arts.push_back({&placement, sticker});
  }
  // Copies of one sticker at one size and artwork scale decode to the same pixels: each
  // batch decodes them once.
  const auto sameArt = [](const StickerArt& a, const StickerArt& b) {
    return a.sticker == b.sticker && a.placement->size == b.placement->size &&
           a.placement->rasterScale == b.placement->rasterScale;
  };
  QThreadPool decoding;
  decoding.setMaxThreadCount(static_cast<int>(kParallelDecodes));
  for (std::size_t first = 0; first < arts.size();) {
    // The next placements in drawing order, up to kParallelDecodes different images.
    std::vector<StickerArt> decodes;
    std::vector<std::size_t> decodeOf;
    std::size_t end = first;
    for (; end < arts.size(); ++end) {
      const auto known = std::find_if(decodes.begin(), decodes.end(), [&](const StickerArt& art) {
        return sameArt(art, arts[end]);
      });
      if (known == decodes.end() && decodes.size() == kParallelDecodes) break;
      decodeOf.push_back(static_cast<std::size_t>(known - decodes.begin()));
      if (known == decodes.end()) decodes.push_back(arts[end]);
    }
    const auto images = QtConcurrent::blockingMapped<std::vector<std::optional<QImage>>>(
        &decoding, decodes, [this, pixelsPerPoint](const StickerArt& art) {
          return decodeArt(art, pixelsPerPoint, decodedImages);
        });
    for (std::size_t i = first; i < end; ++i) {
      const std::optional<QImage>& image = images[decodeOf[i - first]];
      if (!image) continue;
      painter.save();
      painter.setTransform(placementBoxTransform(*arts[i].placement), true);
      RasterCoverLayout{*arts[i].placement, *arts[i].sticker}.paint(painter, *image);
      painter.restore();
    }
    first = end;
  }

  if (scene.sheetSettings.supportsCut()) PeelTabIconOverlay{scene, visible}.draw(painter);
  if (scene.isCutPreviewVisible()) CutPathOverlay{scene, visible, 1.0}.draw(painter);
  painter.restore();
}

}  // namespace glimra

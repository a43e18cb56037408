#include "ui/canvas/placement_tiles.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "geometry/deferred_cut_resolver.h"
#include "geometry/placement_cut_resolver.h"
#include "model/sheet_scene.h"
#include "platform/hashing.h"
#include "ui/canvas/cut_stroke_style.h"
#include "ui/canvas/peel_tab_icon_overlay.h"
#include "ui/canvas/placement_content_view.h"
#include "ui/canvas/placement_images.h"
#include "ui/canvas/raster_cover_layout.h"
#include "ui/canvas/screen_placement.h"

namespace glimra {
namespace {

// Room around the cut lines for their widest stroke and its mitred corners.
constexpr double kStrokeRoom = 16;
// A picture larger than this is not kept: the placement is drawn directly.
constexpr qint64 kMaximumTilePixels = qint64{4096} * 4096;
constexpr qint64 kBudgetBytes = qint64{192} * 1024 * 1024;

QRectF toQRect(const Rect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

// The placement at the canvas's zoom with its centre at the origin, unturned: the frame
// every picture is drawn in.
Placement centred(const Placement& placement) {
  Placement local = placement;
  local.position = {0, 0};
  local.rotation = 0;
  return local;
}

void paintContent(QPainter& painter, const SheetScene& scene, const Placement& placement,
                  const QImage& image, const QPainterPath* clip, double zoom,
                  Appearance appearance) {
  painter.save();
  painter.scale(zoom, zoom);
  painter.translate(-placement.size.width / 2, -placement.size.height / 2);
  PlacementContentView{scene, placement}.paint(painter, image, appearance, clip);
  painter.restore();
}

// The cut lines and the peel-tab icon as the viewport overlays draw them, from the cuts
// and tab the placement's shape keeps.
void paintCuts(QPainter& painter, const SheetScene& scene, const Placement& placement,
               const std::vector<ResolvedPlacementCut>& cuts,
               const std::optional<ResolvedPeelTab>& tab, double zoom) {
  const Placement onScreen = screenPlacement(centred(placement), Point{0, 0}, zoom);
  strokePlacementCuts(painter, scene, placement, onScreen, CutStrokeStyle{}, &cuts);
  if (tab && placement.visible) drawPeelTabIcon(painter, *tab, onScreen, zoom);
}

PlacementTiles::Need needOf(PlacementTiles::Layer layer, const SheetScene& scene,
                            const Placement& placement) {
  if (layer == PlacementTiles::Layer::content) return PlacementTiles::Need::clip;
  return scene.pathEditStickerID == placement.stickerID ? PlacementTiles::Need::tab
                                                        : PlacementTiles::Need::cuts;
}

QRectF zoomed(const QRectF& rect, double zoom) {
  return {rect.x() * zoom, rect.y() * zoom, rect.width() * zoom, rect.height() * zoom};
}

}  // namespace

Placement PlacementTiles::lookOf(const Placement& placement) {
  Placement look = centred(placement);
  look.id = Uuid();
  return look;
}

std::size_t PlacementTiles::KeyHash::operator()(const Key& key) const noexcept {
  return hashValues(std::hash<Placement>{}(key.look), key.imageKey, key.highlighted,
                    key.selectedLayer.value_or(Uuid()), key.editing, key.devicePixelRatio,
                    static_cast<int>(key.appearance));
}

std::size_t PlacementTiles::ShapeKeyHash::operator()(const ShapeKey& key) const noexcept {
  return hashValues(std::hash<Placement>{}(key.look), key.stickerVersion);
}

PlacementTiles::Shape PlacementTiles::Shape::of(const Placement& look, const Sticker* sticker,
                                                std::uint64_t stickerVersion) {
  Shape shape{look, stickerVersion, std::nullopt, {}, QRectF(), std::nullopt};
  if (!sticker) return shape;
  if (sticker->fileURL) shape.clip = RasterCoverLayout{look, *sticker}.clipPath();
  return shape;
}

QRectF PlacementTiles::Shape::contentBounds(const Sticker* sticker, const QImage& image,
                                            double zoom) const {
  const double w = look.size.width;
  const double h = look.size.height;
  QRectF bounds(-w / 2, -h / 2, w, h);
  // Artwork shows where the image meets its clip: the box, or the cut outline grown.
  if (sticker && clip && !image.isNull()) {
    bounds = clip->boundingRect().translated(-w / 2, -h / 2) & RasterCoverLayout{look, *sticker}
                                                                   .imageRect(QSizeF(image.size()))
                                                                   .translated(-w / 2, -h / 2);
  }
  return zoomed(bounds, zoom);
}

QRectF PlacementTiles::Shape::cutBounds(double zoom) const {
  QRectF bounds =
      zoomed(cutBox, zoom).adjusted(-kStrokeRoom, -kStrokeRoom, kStrokeRoom, kStrokeRoom);
  if (tab) {
    const PeelTabIconGeometry icon =
        PeelTabIconGeometry::of(*tab, screenPlacement(look, Point{0, 0}, zoom), zoom);
    if (icon.isDrawable()) bounds |= icon.bounds();
  }
  return bounds;
}

namespace {

// The smallest part of the picture that holds every drawn pixel.
QRect opaqueBounds(const QImage& image) {
  int top = image.height(), bottom = -1, left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

QRectF PlacementTiles::reach(const Placement& placement, const CanvasViewGeometry& view) {
  const Point centre = view.sheetOrigin() + placement.position * view.zoom;
  const double r =
      (std::hypot(placement.size.width, placement.size.height) / 2 + 80) * view.zoom + 24;
  return {centre.x - r, centre.y - r, 2 * r, 2 * r};
}

QRegion PlacementTiles::tabIconArea(const std::vector<Placement>& placements,
                                    const Sticker& sticker, const CanvasViewGeometry& view,
                                    DeferredCutResolver* cuts) {
  // Copies of the sticker at one size share one tab: it is looked up once for them all.
  std::unordered_map<Placement, std::optional<ResolvedPeelTab>> tabs;
  QRegion area;
  for (const Placement& placement : placements) {
    if (placement.stickerID != sticker.id || !placement.visible || !placement.peelTab) continue;
    const Placement look = lookOf(placement);
    auto found = tabs.find(look);
    if (found == tabs.end()) {
      found = tabs.emplace(look, cuts ? cuts->resolution(look, sticker).resolution.tab
                                      : PlacementCutResolver::resolvedPeelTab(look, sticker))
                  .first;
    }
    if (!found->second) continue;
    const PeelTabIconGeometry icon = PeelTabIconGeometry::of(
        *found->second, screenPlacement(placement, view.sheetOrigin(), view.zoom), view.zoom);
    // A picture lies on whole device pixels, up to half a point from where it would fall.
    if (icon.isDrawable()) area += icon.bounds().adjusted(-1, -1, 1, 1).toAlignedRect();
  }
  return area;
}

void PlacementTiles::draw(QPainter& painter, Layer layer, const SheetScene& scene,
                          PlacementImages& images, const Target& target) {
  Tiles& tiles = layer == Layer::content ? content_ : cuts_;
  ++draws_;
  const double zoom = target.view.zoom;
  const Point origin = target.view.sheetOrigin();
  const auto& selectedLayer = scene.selectedCutLayerID;
  painter.save();
  // Turned pictures and pictures of another zoom are filtered; the others are copied.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QTransform base = painter.transform();
  for (const Placement& placement : scene.placements) {
    if (!placement.visible) continue;
    // Those far off the painted area are skipped before anything is computed.
    if (!target.exposed.intersects(reach(placement, target.view).toAlignedRect())) continue;
    const Point centre = origin + placement.position * zoom;
    const Sticker* sticker = scene.sticker(placement.stickerID);
    if (layer == Layer::cuts && !sticker) continue;
    QImage image;
    if (layer == Layer::content && sticker && sticker->fileURL) {
      // In device pixels: a drawing zoomed in is drawn afresh at that size.
      const RasterCoverLayout layout{placement, *sticker};
      const double pixels = zoom * target.devicePixelRatio;
      image = images.image(
          *sticker->fileURL,
          [&layout, pixels](QSizeF size) { return layout.imageRect(size).size() * pixels; },
          target.zoomSettled);
    }
    Key key{lookOf(placement), 0, false, std::nullopt, false, target.devicePixelRatio,
            target.appearance};
    if (layer == Layer::content) {
      key.imageKey = image.cacheKey();
    } else {
      key.highlighted = scene.selection.contains(placement.id);
      if (key.highlighted) key.selectedLayer = selectedLayer;
      key.editing = scene.pathEditStickerID == placement.stickerID;
      key.appearance = Appearance::light;  // the cut colours are the same in either look
    }

    // Pictures lie on whole device pixels, so unturned ones are copied without blurring.
    const double snap = target.devicePixelRatio;
    QTransform place = base;
    place.translate(std::round(centre.x * snap) / snap, std::round(centre.y * snap) / snap);
    if (placement.rotation != 0) place.rotate(placement.rotation * 180 / std::numbers::pi);
    painter.setTransform(place);
    if (const Tile* tile = tileFor(tiles, layer, scene, placement, sticker, image, key, target)) {
      if (!tile->image.isNull()) {
        if (tile->zoom != zoom) painter.scale(zoom / tile->zoom, zoom / tile->zoom);
        painter.drawImage(tile->rect.topLeft(), tile->image);
      }
    } else {
      paintLayer(painter, layer, scene, placement, image,
                 shapeFor(placement, sticker, stickerVersions(placement.stickerID, sticker).whole,
                          needOf(layer, scene, placement), target.cuts),
                 zoom, target.appearance);
    }
  }
  painter.restore();
}

const PlacementTiles::Tile* PlacementTiles::tileFor(Tiles& tiles, Layer layer,
                                                    const SheetScene& scene,
                                                    const Placement& placement,
                                                    const Sticker* sticker, const QImage& image,
                                                    const Key& key, const Target& target) {
  const double zoom = target.view.zoom;
  const StickerVersions versions = stickerVersions(placement.stickerID, sticker);
  const std::uint64_t version = layer == Layer::content ? versions.artwork : versions.whole;
  auto found = tiles.find(key);
  if (found != tiles.end()) {
    Tile& tile = found->second;
    if (tile.stickerVersion == version && (tile.zoom == zoom || !target.zoomSettled)) {
      tile.drawnAt = draws_;
      return &tile;
    }
    forget(tiles, found);
  }

  const Shape& shape =
      shapeFor(placement, sticker, versions.whole, needOf(layer, scene, placement), target.cuts);
  const QRectF bounds =
      layer == Layer::content ? shape.contentBounds(sticker, image, zoom) : shape.cutBounds(zoom);
  const qreal ratio = target.devicePixelRatio;
  const QRect pixels(
      QPoint(int(std::floor(bounds.left() * ratio)), int(std::floor(bounds.top() * ratio))),
      QPoint(int(std::ceil(bounds.right() * ratio)) - 1,
             int(std::ceil(bounds.bottom() * ratio)) - 1));
  const qint64 area = qint64(pixels.width()) * pixels.height();
  if (area > kMaximumTilePixels || !makeRoom(area * 4)) return nullptr;

  Tile tile{version, zoom, QRectF(), QImage(), draws_, layer == Layer::cuts && shape.standIn};
  if (area > 0) {
    QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
      QPainter painter(&picture);
      painter.translate(-pixels.left(), -pixels.top());
      painter.scale(ratio, ratio);
      paintLayer(painter, layer, scene, placement, image, shape, zoom, target.appearance);
    }
    // Cut pictures are drawn with room to spare and cut down to what they hold.
    QRect kept = layer == Layer::cuts ? opaqueBounds(picture) : picture.rect();
    if (!kept.isEmpty()) {
      tile.image = kept == picture.rect() ? picture : picture.copy(kept);
      tile.image.setDevicePixelRatio(ratio);
      tile.rect = QRectF((pixels.left() + kept.left()) / ratio, (pixels.top() + kept.top()) / ratio,
                         kept.width() / ratio, kept.height() / ratio);
    }
  }
  bytes_ += tile.image.sizeInBytes();
  return &tiles.insert_or_assign(key, std::move(tile)).first->second;
}

bool PlacementTiles::makeRoom(qint64 bytes) {
  if (bytes_ + bytes <= kBudgetBytes) return true;
  for (Tiles* tiles : {&content_, &cuts_}) {
    std::erase_if(*tiles, [&](const auto& tile) {
      if (tile.second.drawnAt + 1 >= draws_) return false;
      bytes_ -= tile.second.image.sizeInBytes();
      return true;
    });
  }
  return bytes_ + bytes <= kBudgetBytes;
}

const PlacementTiles::Shape& PlacementTiles::shapeFor(const Placement& placement,
                                                      const Sticker* sticker, std::uint64_t version,
                                                      Need need, DeferredCutResolver* cuts) {
  ShapeKey key{lookOf(placement), version};
  auto found = shapes_.find(key);
  if (found == shapes_.end()) {
    Shape shape = Shape::of(key.look, sticker, version);
    found = shapes_.emplace(std::move(key), std::move(shape)).first;
  }
  Shape& shape = found->second;
  if (need == Need::clip || !sticker) return shape;
  if (cuts) {
    // The cuts come with the tab: the window waits for neither.
    if (shape.cutsResolved) return shape;
    DeferredCutResolver::Answer answer = cuts->resolution(shape.look, *sticker);
    shape.cuts = std::move(answer.resolution.cuts);
    shape.tab = std::move(answer.resolution.tab);
    shape.cutsResolved = shape.tabResolved = true;
    shape.standIn = !answer.exact;
    for (const ResolvedPlacementCut& cut : shape.cuts) {
      shape.cutBox |= toQRect(cut.path.bounds(shape.look.size));
    }
    return shape;
  }
  if (!shape.tabResolved) {
    shape.tab = PlacementCutResolver::resolvedPeelTab(shape.look, *sticker);
    shape.tabResolved = true;
  }
  if (need == Need::cuts && !shape.cutsResolved) {
    shape.cutsResolved = true;
    shape.cuts = PlacementCutResolver::resolvedCuts(shape.look, *sticker);
    for (const ResolvedPlacementCut& cut : shape.cuts) {
      shape.cutBox |= toQRect(cut.path.bounds(shape.look.size));
    }
  }
  return shape;
}

void PlacementTiles::paintLayer(QPainter& painter, Layer layer, const SheetScene& scene,
                                const Placement& placement, const QImage& image, const Shape& shape,
                                double zoom, Appearance appearance) {
  if (layer == Layer::content) {
    paintContent(painter, scene, placement, image, shape.clip ? &*shape.clip : nullptr, zoom,
                 appearance);
  } else {
    paintCuts(painter, scene, placement, shape.cuts, shape.tab, zoom);
  }
}

namespace {

// Whether two stickers' artwork looks the same: their cut lines count only where the
// artwork is cropped to them.
bool sameArtwork(const Sticker& a, const Sticker& b) {
  if (a.cropRasterToCutLine || b.cropRasterToCutLine) return a == b;
  Sticker left = a;
  Sticker right = b;
  left.cutLayers.clear();
  right.cutLayers.clear();
  return left == right;
}

}  // namespace

PlacementTiles::StickerVersions PlacementTiles::stickerVersions(const Uuid& stickerID,
                                                                const Sticker* sticker) {
  StickerCopy& copy = stickers_[stickerID];
  if (copy.checkedAt == libraryRevision_) return copy.versions;
  copy.checkedAt = libraryRevision_;
  const bool known = copy.versions.whole != 0;
  if (known && (sticker ? copy.sticker == *sticker : !copy.sticker)) return copy.versions;
  const bool artworkKept = known && copy.sticker && sticker && sameArtwork(*copy.sticker, *sticker);
  copy.sticker = sticker ? std::optional<Sticker>(*sticker) : std::nullopt;
  copy.versions.whole = nextVersion_++;
  if (!artworkKept) copy.versions.artwork = copy.versions.whole;
  return copy.versions;
}

void PlacementTiles::forget(Tiles& tiles, Tiles::iterator tile) {
  bytes_ -= tile->second.image.sizeInBytes();
  tiles.erase(tile);
}

void PlacementTiles::prune(const std::vector<Placement>& placements) {
  std::unordered_set<Placement> looks;
  std::unordered_set<Uuid> shown;
  for (const Placement& placement : placements) {
    looks.insert(lookOf(placement));
    shown.insert(placement.stickerID);
  }
  for (Tiles* tiles : {&content_, &cuts_}) {
    std::erase_if(*tiles, [&](const auto& tile) {
      if (looks.contains(tile.first.look)) return false;
      bytes_ -= tile.second.image.sizeInBytes();
      return true;
    });
  }
  std::erase_if(shapes_, [&](const auto& shape) { return !looks.contains(shape.first.look); });
  std::erase_if(stickers_, [&](const auto& copy) { return !shown.contains(copy.first); });
}

void PlacementTiles::cutsLanded() {
  for (Tiles* tiles : {&content_, &cuts_}) {
    std::erase_if(*tiles, [&](const auto& tile) {
      if (!tile.second.standIn) return false;
      bytes_ -= tile.second.image.sizeInBytes();
      return true;
    });
  }
  std::erase_if(shapes_, [](const auto& shape) { return shape.second.standIn; });
}

void PlacementTiles::clear() {
  content_.clear();
  cuts_.clear();
  shapes_.clear();
  stickers_.clear();
  bytes_ = 0;
}

}  // namespace glimra

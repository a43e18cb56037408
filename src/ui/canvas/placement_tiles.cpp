#include "ui/canvas/placement_tiles.h"

#include <QThreadPool>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <unordered_set>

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
// How far beyond the box an artwork cropped to its cut may show: the largest margin and the
// clip's own growth, 11 mm in sheet points.
constexpr double kClipReach = 11 * 96 / 25.4;
// A picture larger than this is drawn with fewer pixels a point.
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
                                                std::uint64_t stickerVersion, bool clipHere) {
  Shape shape{look, stickerVersion};
  if (!sticker || !sticker->fileURL) return shape;
  const RasterCoverLayout layout{look, *sticker};
  if (!clipHere && layout.cropsToCutLines()) {
    shape.clipElsewhere = true;
  } else {
    shape.clip = layout.clipPath();
  }
  return shape;
}

QRectF PlacementTiles::Shape::contentBounds(const Sticker* sticker, const QImage& image,
                                            double zoom) const {
  const double w = look.size.width;
  const double h = look.size.height;
  QRectF bounds(-w / 2, -h / 2, w, h);
  // Artwork shows where the image meets its clip: the box, or the cut outline grown, which
  // reaches no further than the largest margin and its growth while it is being worked out.
  if (sticker && (clip || clipElsewhere) && !image.isNull()) {
    const QRectF clipBounds =
        clip ? clip->boundingRect()
             : QRectF(0, 0, w, h).adjusted(-kClipReach, -kClipReach, kClipReach, kClipReach);
    bounds = clipBounds.translated(-w / 2, -h / 2) & RasterCoverLayout{look, *sticker}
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
                                    DeferredCutResolver& cuts) {
  QRegion area;
  for (const Placement& placement : placements) {
    if (placement.stickerID != sticker.id || !placement.visible || !placement.peelTab) continue;
    // Asked as the cut pictures ask, which draw these icons: the same request, never another.
    const auto answer = cuts.resolution(CutAsker::canvasTiles, placement, sticker);
    const std::optional<ResolvedPeelTab>& tab = answer.resolution->tab;
    if (!tab) continue;
    const PeelTabIconGeometry icon = PeelTabIconGeometry::of(
        *tab, screenPlacement(placement, view.sheetOrigin(), view.zoom), view.zoom);
    // A picture lies on whole device pixels, up to half a point from where it would fall.
    if (icon.isDrawable()) area += icon.bounds().adjusted(-1, -1, 1, 1).toAlignedRect();
  }
  return area;
}

void PlacementTiles::draw(QPainter& painter, Layer layer, const SheetScene& scene,
                          PlacementImages& images, const Target& target) {
  Tiles& tiles = layer == Layer::content ? content_ : cuts_;
  ++draws_;
  giveUpUnshown(scene.placements);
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

namespace {

struct Picture {
  QImage image;
  QRectF rect;  // around the placement's centre, canvas points
  // The artwork's clip, where it was worked out along with the picture.
  std::optional<QPainterPath> clip;
};

// A picture of `pixels` (device pixels around the placement's centre) that `paint` draws in
// canvas points; a cut picture, drawn with room to spare, is cut down to what it holds.
Picture pictureOf(QRect pixels, qreal ratio, bool trimmed,
                  const std::function<void(QPainter&)>& paint) {
  if (pixels.isEmpty()) return {};
  QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.translate(-pixels.left(), -pixels.top());
    painter.scale(ratio, ratio);
    paint(painter);
  }
  const QRect kept = trimmed ? opaqueBounds(picture) : picture.rect();
  if (kept.isEmpty()) return {};
  Picture drawn{kept == picture.rect() ? picture : picture.copy(kept), QRectF(), std::nullopt};
  drawn.image.setDevicePixelRatio(ratio);
  drawn.rect = QRectF((pixels.left() + kept.left()) / ratio, (pixels.top() + kept.top()) / ratio,
                      kept.width() / ratio, kept.height() / ratio);
  return drawn;
}

// Where there is a pool, a picture that would take the window's thread more than a few
// milliseconds is drawn there. What drawing one costs grows with its pixels, each cleared,
// painted and scanned (the artwork of a sticker zoomed in fills millions), and for cut lines
// with their nodes, each flattened and stroked over a length that grows with the picture's
// side: a clip-art drawing of hundreds of rings takes far longer than an event may, while a
// sticker of a few outlines takes a fraction of a millisecond.
constexpr qint64 kPixelsDrawnHere = qint64{1024} * 1024;
constexpr double kStrokeWorkDrawnHere = 300'000;  // nodes times the picture's side in pixels

bool isCostly(PlacementTiles::Layer layer, const std::vector<ResolvedPlacementCut>& cuts,
              bool clipElsewhere, qint64 pixels) {
  if (pixels > kPixelsDrawnHere) return true;
  if (layer == PlacementTiles::Layer::content) return clipElsewhere;
  std::size_t nodes = 0;
  for (const ResolvedPlacementCut& cut : cuts) nodes += cut.path.nodeCount();
  return double(nodes) * std::sqrt(double(pixels)) > kStrokeWorkDrawnHere;
}

}  // namespace

const PlacementTiles::Tile* PlacementTiles::tileFor(Tiles& tiles, Layer layer,
                                                    const SheetScene& scene,
                                                    const Placement& placement,
                                                    const Sticker* sticker, const QImage& image,
                                                    const Key& key, const Target& target) {
  const double zoom = target.view.zoom;
  const StickerVersions versions = stickerVersions(placement.stickerID, sticker);
  const std::uint64_t version = layer == Layer::content ? versions.artwork : versions.whole;
  const Need need = needOf(layer, scene, placement);
  auto found = tiles.find(key);
  if (found != tiles.end()) {
    Tile& tile = found->second;
    // A picture drawn with cuts that stood in is kept until this placement's own have landed.
    const bool landed = tile.standIn && tile.stickerVersion == version &&
                        !shapeFor(placement, sticker, versions.whole, need, target.cuts).standIn;
    if (!landed && tile.stickerVersion == version && (tile.zoom == zoom || !target.zoomSettled)) {
      tile.drawnAt = draws_;
      return &tile;
    }
  }

  const Shape& shape = shapeFor(placement, sticker, versions.whole, need, target.cuts);
  const QRectF bounds =
      layer == Layer::content ? shape.contentBounds(sticker, image, zoom) : shape.cutBounds(zoom);
  // A picture that would be larger than one is let be is drawn with fewer pixels a point and
  // stretched (a little soft at the highest zooms of a placement larger than the sheet), never
  // drawn afresh at every paint.
  qreal ratio = target.devicePixelRatio;
  if (const double wanted = bounds.width() * bounds.height() * ratio * ratio;
      wanted > double(kMaximumTilePixels)) {
    ratio *= std::sqrt(double(kMaximumTilePixels) / wanted) * 0.99;
  }
  const QRect pixels(
      QPoint(int(std::floor(bounds.left() * ratio)), int(std::floor(bounds.top() * ratio))),
      QPoint(int(std::ceil(bounds.right() * ratio)) - 1,
             int(std::ceil(bounds.bottom() * ratio)) - 1));
  const qint64 area = qint64(pixels.width()) * pixels.height();
  const bool standIn = layer == Layer::cuts && shape.standIn;
  if (pool_ && isCostly(layer, shape.cuts, shape.clipElsewhere, area)) {
    // One picture of a look at a time: a newer one is asked for once this one is there. Copies
    // share their look, and the job copies the sticker and its cuts: it is made only if asked.
    if (!elsewhere_[static_cast<std::size_t>(layer)].contains(key)) {
      drawElsewhere(Job{layer,
                        key,
                        placement,
                        sticker ? *sticker : Sticker{},
                        image,
                        shape,
                        {version, zoom, standIn},
                        pixels,
                        ratio,
                        target.appearance});
    }
    // The picture it replaces, stretched to this zoom, stands in meanwhile: the one of this
    // key, else the one last drawn of this look (another image, selection or path editing).
    Tile* shown = found != tiles.end() ? &found->second : lastDrawnOfLook(tiles, key);
    if (!shown) return &nothingYet_;
    shown->drawnAt = draws_;
    return shown;
  }
  if (found != tiles.end()) forget(tiles, found);
  if (!makeRoom(area * 4)) return nullptr;

  Picture picture = pictureOf(pixels, ratio, layer == Layer::cuts, [&](QPainter& painter) {
    paintLayer(painter, layer, scene, placement, image, shape, zoom, target.appearance);
  });
  Tile tile{version, zoom, picture.rect, std::move(picture.image), draws_, standIn};
  bytes_ += tile.image.sizeInBytes();
  return &tiles.insert_or_assign(key, std::move(tile)).first->second;
}

PlacementTiles::Tile* PlacementTiles::lastDrawnOfLook(Tiles& tiles, const Key& key) {
  Tile* last = nullptr;
  for (auto& [other, tile] : tiles) {
    if (other.look != key.look || other.devicePixelRatio != key.devicePixelRatio) continue;
    if (!last || tile.drawnAt > last->drawnAt) last = &tile;
  }
  return last;
}

void PlacementTiles::drawElsewhere(const Job& job) {
  const auto [waiting, added] = elsewhere_[static_cast<std::size_t>(job.layer)].try_emplace(
      job.key, Waiting{job.what, std::make_shared<std::atomic<bool>>(false)});
  if (!added) return;
  const std::shared_ptr<std::atomic<bool>> givenUp = waiting->second.givenUp;
  // Everything the picture is drawn from is a copy: nothing of the window's is read there.
  QtConcurrent::run(
      pool_,
      [job, givenUp]() -> std::optional<Picture> {
        if (givenUp->load()) return std::nullopt;
        const std::vector<Placement> none;
        const SheetSettings settings;
        std::set<Uuid> selection;
        if (job.key.highlighted) selection.insert(job.placement.id);
        const Sticker& sticker = job.sticker;
        const SheetScene scene{
            none,
            [&sticker](const Uuid& id) { return id == sticker.id ? &sticker : nullptr; },
            settings,
            selection,
            job.key.selectedLayer,
            job.key.editing ? std::optional<Uuid>(sticker.id) : std::nullopt};
        Shape shape = job.shape;
        if (job.layer == Layer::content && shape.clipElsewhere) {
          shape.clip = RasterCoverLayout{shape.look, sticker}.clipPath();
        }
        Picture picture =
            pictureOf(job.pixels, job.ratio, job.layer == Layer::cuts, [&](QPainter& painter) {
              paintLayer(painter, job.layer, scene, job.placement, job.image, shape, job.what.zoom,
                         job.appearance);
            });
        if (job.shape.clipElsewhere) picture.clip = std::move(shape.clip);
        return picture;
      })
      .then(context_.data(), [this, layer = job.layer, key = job.key, what = job.what, givenUp,
                              shapeKey = ShapeKey{job.shape.look, job.shape.stickerVersion},
                              generation = generation_](std::optional<Picture> picture) {
        if (generation != generation_) return;
        finishedElsewhere(layer, key, givenUp);
        if (!picture) return;
        if (picture->clip) keepClip(shapeKey, std::move(*picture->clip));
        landedFromElsewhere(layer, key, what,
                            Tile{what.stickerVersion, what.zoom, picture->rect,
                                 std::move(picture->image), draws_, what.standIn});
      });
}

void PlacementTiles::giveUpUnshown(const std::vector<Placement>& placements) {
  if (!isDrawingElsewhere()) return;
  std::unordered_set<Placement> shown;
  for (const Placement& placement : placements) {
    if (placement.visible) shown.insert(lookOf(placement));
  }
  for (auto& waiting : elsewhere_) {
    std::erase_if(waiting, [&](const auto& entry) {
      if (shown.contains(entry.first.look)) return false;
      entry.second.givenUp->store(true);
      return true;
    });
  }
}

void PlacementTiles::finishedElsewhere(Layer layer, const Key& key,
                                       const std::shared_ptr<std::atomic<bool>>& givenUp) {
  auto& waiting = elsewhere_[static_cast<std::size_t>(layer)];
  // Given up and asked for again since: the newer one is still on its way.
  if (const auto found = waiting.find(key);
      found != waiting.end() && found->second.givenUp == givenUp) {
    waiting.erase(found);
  }
}

void PlacementTiles::keepClip(const ShapeKey& key, QPainterPath clip) {
  // Kept for the placement's next pictures and its clicks.
  const auto shape = shapes_.find(key);
  if (shape == shapes_.end() || !shape->second.clipElsewhere) return;
  shape->second.clip = std::move(clip);
  shape->second.clipElsewhere = false;
}

void PlacementTiles::landedFromElsewhere(Layer layer, const Key& key, const Elsewhere& what,
                                         Tile tile) {
  Tiles& tiles = layer == Layer::content ? content_ : cuts_;
  if (const auto found = tiles.find(key); found != tiles.end()) {
    // Kept only if it was drawn from what is newer.
    if (found->second.stickerVersion > what.stickerVersion) return;
    forget(tiles, found);
  }
  makeRoom(tile.image.sizeInBytes());
  bytes_ += tile.image.sizeInBytes();
  tiles.insert_or_assign(key, std::move(tile));
  if (drawn_) drawn_();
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

void PlacementTiles::Shape::takeCuts(const DeferredCutResolver::Answer& answer) {
  cuts = answer.resolution->cuts;
  tab = answer.resolution->tab;
  cutsResolved = tabResolved = true;
  standIn = !answer.exact;
  cutBox = QRectF();
  for (const ResolvedPlacementCut& cut : cuts) cutBox |= toQRect(cut.path.bounds(look.size));
}

const PlacementTiles::Shape& PlacementTiles::shapeFor(const Placement& placement,
                                                      const Sticker* sticker, std::uint64_t version,
                                                      Need need, DeferredCutResolver& cuts) {
  ShapeKey key{lookOf(placement), version};
  auto found = shapes_.find(key);
  if (found == shapes_.end()) {
    Shape shape = Shape::of(key.look, sticker, version, pool_ == nullptr);
    found = shapes_.emplace(std::move(key), std::move(shape)).first;
  }
  Shape& shape = found->second;
  if (need == Need::clip || !sticker) return shape;
  // The cuts come with the tab: the window waits for neither. Asking again while the
  // placement's own are on their way costs a lookup; what stood in is kept till they land.
  if (shape.cutsResolved && !shape.standIn) return shape;
  const DeferredCutResolver::Answer answer =
      cuts.resolution(CutAsker::canvasTiles, placement, *sticker);
  if (!shape.cutsResolved || answer.exact) shape.takeCuts(answer);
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

std::optional<QPainterPath> PlacementTiles::knownArtworkClip(const Placement& placement,
                                                             const Sticker* sticker) {
  const auto shape = shapes_.find(
      ShapeKey{lookOf(placement), stickerVersions(placement.stickerID, sticker).whole});
  if (shape == shapes_.end()) return std::nullopt;
  return shape->second.clip;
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

void PlacementTiles::clear() {
  ++generation_;
  for (auto& waiting : elsewhere_) {
    for (const auto& entry : waiting) entry.second.givenUp->store(true);
    waiting.clear();
  }
  content_.clear();
  cuts_.clear();
  shapes_.clear();
  stickers_.clear();
  bytes_ = 0;
}

}  // namespace glimra

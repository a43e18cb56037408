#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "geometry/deferred_cut_resolver.h"
#include "geometry/resolved_placement_cut.h"
#include "model/placement.h"
#include "model/resolved_peel_tab.h"
#include "model/sticker.h"
#include "ui/canvas/canvas_view_geometry.h"
#include "ui/kit/appearance.h"

class QThreadPool;

namespace glimra {

struct SheetScene;
class PlacementImages;

// Pictures of single placements at the canvas's zoom, so that a repaint draws a sheet of
// hundreds of traced stickers as hundreds of small images: one picture of each placement's
// artwork and one of its cut lines and peel-tab icon. A picture does not depend on where
// the placement lies, how it is turned or which placement it is (it is drawn moved and
// turned), so panning, moving and turning reuse it, and copies of one sticker at one size
// share it and the cut lines worked out for it; anything else that shapes it draws it again.
//
// A cut picture drawn with what stood in for the placement's cut is kept, and drawn as it is,
// until the placement's own cut has landed: each placement asks for its own cut (copies never
// share a request), and a landing redraws the pictures of its look only, so the work of a
// landing does not grow with the placements still waiting.
//
// The cut picture of a detailed drawing (hundreds of rings) or of a large one at a high zoom may
// take the window's thread far longer than an event may: given a pool, such a picture is drawn
// there, while the picture of another zoom or of what stood in is drawn
// stretched meanwhile (or nothing, the first time), and `drawn` asks for a repaint once it is
// there.
class PlacementTiles {
 public:
  enum class Layer { content, cuts };
  // What a picture needs of its placement's shape.
  enum class Need { clip, tab, cuts };

  struct Target {
    CanvasViewGeometry view;  // where the sheet lies on the canvas
    qreal devicePixelRatio = 1;
    Appearance appearance = Appearance::light;
    // While the zoom moves, pictures of another zoom are stretched rather than drawn again.
    bool zoomSettled = true;
    QRegion exposed;  // the part of the canvas being painted
    // Where the cuts come from without the painting waiting for them.
    DeferredCutResolver& cuts;
  };

  // Every picture drawn on the window's thread.
  PlacementTiles() = default;
  // Detailed cut pictures drawn on `pool`; `drawn` is called on `context`'s thread once one
  // is there, unless `context` has gone.
  PlacementTiles(QThreadPool* pool, QObject* context, std::function<void()> drawn)
      : pool_(pool), context_(context), drawn_(std::move(drawn)) {}
  PlacementTiles(const PlacementTiles&) = delete;
  PlacementTiles& operator=(const PlacementTiles&) = delete;

  // Draws one layer of every visible placement, in the sheet's order.
  void draw(QPainter& painter, Layer layer, const SheetScene& scene, PlacementImages& images,
            const Target& target);

  // A rough box, in canvas points, around everything the placement's pictures may hold: its
  // box turned any way, a cut margin and peel tab of the largest kind, and the strokes.
  static QRectF reach(const Placement& placement, const CanvasViewGeometry& view);

  // Where the peel-tab icons that the cut pictures of the sticker's visible placements hold
  // lie on the canvas: they follow the sticker's cut path.
  static QRegion tabIconArea(const std::vector<Placement>& placements, const Sticker& sticker,
                             const CanvasViewGeometry& view, DeferredCutResolver& cuts);

  // The clip of the placement's artwork, in its box's frame, as its pictures were drawn with
  // it; none while it is being worked out (artwork cropped to a detailed cut) or before its
  // first picture, so that a click never works it out.
  std::optional<QPainterPath> knownArtworkClip(const Placement& placement, const Sticker* sticker);

  // The library changed: each sticker is compared again before its pictures are reused.
  void stickersMayHaveChanged() { ++libraryRevision_; }
  // Forgets the pictures of placements that are gone.
  void prune(const std::vector<Placement>& placements);
  void clear();

  std::size_t tileCount() const { return content_.size() + cuts_.size(); }
  // Whether a cut picture is being drawn on the pool.
  bool isDrawingElsewhere() const {
    return std::ranges::any_of(elsewhere_, [](const auto& waiting) { return !waiting.empty(); });
  }
  std::size_t shapeCount() const { return shapes_.size(); }
  qint64 bytes() const { return bytes_; }

 private:
  // Everything a picture depends on besides the zoom.
  struct Key {
    Placement look;  // see lookOf
    qint64 imageKey = 0;
    bool highlighted = false;
    std::optional<Uuid> selectedLayer;
    bool editing = false;
    qreal devicePixelRatio = 1;
    Appearance appearance = Appearance::light;

    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };
  struct Tile {
    std::uint64_t stickerVersion = 0;  // of the whole sticker, or of its artwork alone
    double zoom = 0;
    QRectF rect;  // around the placement's centre, canvas points at `zoom`
    QImage image;
    std::uint64_t drawnAt = 0;  // the last draw that used it
    bool standIn = false;       // drawn with cuts that stood in for the placement's own
  };
  using Tiles = std::unordered_map<Key, Tile, KeyHash>;
  // A picture on its way from the pool, by what it was drawn from.
  struct Elsewhere {
    std::uint64_t stickerVersion = 0;
    double zoom = 0;
    bool standIn = false;
    friend bool operator==(const Elsewhere&, const Elsewhere&) = default;
  };
  struct Waiting {
    Elsewhere what;
    // Set once no placement shows the look any more (a size a drag went past): a picture
    // not yet started is then not drawn.
    std::shared_ptr<std::atomic<bool>> givenUp;
  };

  // What a placement's pictures take from its sticker at its size, whatever the zoom: what
  // is slow to find (the artwork's clip, its cuts and its peel tab) is found once.
  struct Shape {
    Placement look;
    std::uint64_t stickerVersion = 0;
    std::optional<QPainterPath> clip;  // the artwork's, in the box's frame; none without a file
    // The clip of artwork cropped to its cut, whose growth is costly, is worked out on the pool
    // with the artwork's picture, and kept here once that has landed.
    bool clipElsewhere = false;
    std::vector<ResolvedPlacementCut> cuts;
    QRectF cutBox;  // the cut lines' box around the centre, sheet points
    std::optional<ResolvedPeelTab> tab;
    // The cuts with their box, and the tab, are filled in on demand.
    bool cutsResolved = false;
    bool tabResolved = false;
    // The cuts and tab stand in for the placement's own, which are still on their way.
    bool standIn = false;

    void takeCuts(const DeferredCutResolver::Answer& answer);

    // The clip of artwork cropped to its cut is left to the pool unless `clipHere`.
    static Shape of(const Placement& look, const Sticker* sticker, std::uint64_t stickerVersion,
                    bool clipHere);
    // Around the centre, canvas points at `zoom`.
    QRectF contentBounds(const Sticker* sticker, const QImage& image, double zoom) const;
    QRectF cutBounds(double zoom) const;
  };
  struct ShapeKey {
    Placement look;
    std::uint64_t stickerVersion = 0;
    friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
  };
  struct ShapeKeyHash {
    std::size_t operator()(const ShapeKey& key) const noexcept;
  };

  // The placement as its pictures see it: at the origin, unturned, and not told apart from
  // its copies.
  static Placement lookOf(const Placement& placement);

  const Tile* tileFor(Tiles& tiles, Layer layer, const SheetScene& scene,
                      const Placement& placement, const Sticker* sticker, const QImage& image,
                      const Key& key, const Target& target);
  void forget(Tiles& tiles, Tiles::iterator tile);
  // The picture of the look of `key` drawn last, whatever else its key says; none if none.
  static Tile* lastDrawnOfLook(Tiles& tiles, const Key& key);
  // What a picture drawn on the pool is drawn from, copied: nothing of the window's is read
  // there.
  struct Job {
    Layer layer = Layer::cuts;
    Key key;
    Placement placement;
    Sticker sticker;
    QImage image;
    Shape shape;
    Elsewhere what;
    QRect pixels;
    qreal ratio = 1;  // device pixels a canvas point
    Appearance appearance = Appearance::light;
  };
  // Draws the picture of `job.key` on the pool, unless one of the same is on its way.
  void drawElsewhere(const Job& job);
  // Gives up the pictures on their way whose look no placement shows any more.
  void giveUpUnshown(const std::vector<Placement>& placements);
  // The picture of `key` asked for with `givenUp` is no longer on its way.
  void finishedElsewhere(Layer layer, const Key& key,
                         const std::shared_ptr<std::atomic<bool>>& givenUp);
  void landedFromElsewhere(Layer layer, const Key& key, const Elsewhere& what, Tile tile);
  // The artwork's clip worked out with a picture on the pool, for the shape it was asked for.
  void keepClip(const ShapeKey& key, QPainterPath clip);
  // Makes room for a picture of `bytes` within the budget by forgetting pictures the last
  // two draws (one paint's two layers) did not use; false when there is none to be made.
  bool makeRoom(qint64 bytes);
  // The versions of the sticker the pictures were drawn from: one copy of each sticker is
  // kept, and a library change that alters it gives it a new version. The artwork has a
  // version of its own that an edit of the cut lines leaves alone unless the artwork is
  // cropped to them, so that a drag on a path does not draw every placement's artwork again.
  struct StickerVersions {
    std::uint64_t whole = 0;
    std::uint64_t artwork = 0;
  };
  StickerVersions stickerVersions(const Uuid& stickerID, const Sticker* sticker);
  // The artwork's pictures need no cut lines, and the cut pictures of a sticker whose path is
  // being edited show none: only they who draw them resolve the cuts, so that a drag on the
  // path does not work out the cuts of every placement of the sticker at every step. Cuts that
  // stand in are asked for again (for `placement`, by its own id), and replaced once it has
  // landed.
  const Shape& shapeFor(const Placement& placement, const Sticker* sticker, std::uint64_t version,
                        Need need, DeferredCutResolver& cuts);
  // Draws one layer of the placement around the painter's origin, unturned.
  static void paintLayer(QPainter& painter, Layer layer, const SheetScene& scene,
                         const Placement& placement, const QImage& image, const Shape& shape,
                         double zoom, Appearance appearance);

  // A sticker as its pictures last saw it (none: it was missing).
  struct StickerCopy {
    std::optional<Sticker> sticker;
    StickerVersions versions;
    std::uint64_t checkedAt = 0;  // the library revision it was last compared at
  };

  QThreadPool* pool_ = nullptr;
  QPointer<QObject> context_;
  std::function<void()> drawn_;
  // By layer.
  std::array<std::unordered_map<Key, Waiting, KeyHash>, 2> elsewhere_;
  // Counts clear(): a picture drawn for what was cleared is let go.
  std::uint64_t generation_ = 0;
  // What a placement whose first cut picture is on its way shows: nothing.
  const Tile nothingYet_{};

  Tiles content_;
  Tiles cuts_;
  std::unordered_map<ShapeKey, Shape, ShapeKeyHash> shapes_;
  std::unordered_map<Uuid, StickerCopy> stickers_;
  std::uint64_t libraryRevision_ = 1;
  std::uint64_t nextVersion_ = 1;
  std::uint64_t draws_ = 0;
  qint64 bytes_ = 0;
};

}  // namespace glimra

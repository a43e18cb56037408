#pragma once

#include <QObject>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "geometry/placement_cut_resolver.h"
#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/sticker.h"
#include "platform/uuid.h"

class QThreadPool;

namespace glimra {

// The views of a window that ask for placements' cuts. Each wants its own: the canvas draws a
// placement's cut with its peel tab while the selection frame measures its outlines without,
// and neither's step must give up what the other waits for.
enum class CutAsker { canvasTiles, selectionFrame, pathEditor, inspector };

// The placements' cuts for the window's thread, which never waits for a cut: what the store
// holds is answered at once; anything else is resolved on a pool while the cut last landed for
// that asker (or the plain outlines, the first time) stands in, and `landed` tells the asker.
// A drawing whose knife takes seconds keeps the window answering, and its cut line follows
// once it is there.
//
// The window's thread spends at most about 50 ms on an event whatever the drawings, so every
// view asks here and draws what it is answered, never resolving a cut itself. Each asker wants
// one cut per placement (by the placement's own id) at a time: a new size, margin or tab gives
// up what it wanted before, so a drag resolves at most the cut it ends on besides one already
// running; a resolution no asker wants any more by its turn is not started, and one that lands
// too late is not shown. Copies of a sticker never share a request, whatever they share.
class DeferredCutResolver : public QObject {
  Q_OBJECT

 public:
  using Resolution = PlacementCutResolver::PlacementResolution;

  // Resolutions run on `pool`; without one, each is resolved at once on the caller's thread,
  // for views that may wait (a picture drawn for a test or off the window).
  explicit DeferredCutResolver(QThreadPool* pool, QObject* parent = nullptr);
  ~DeferredCutResolver() override;

  struct Answer {
    // Never null; shared, so that asking again while the cut is on its way copies no path.
    std::shared_ptr<const Resolution> resolution;
    // False while the placement's own resolution is on its way: the cut last landed for the
    // asker, or the layers' plain outlines, stand in.
    bool exact = false;
  };
  // The placement's cuts and peel tab, as PlacementCutResolver::resolution() gives them.
  Answer resolution(CutAsker asker, const Placement& placement, const Sticker& sticker);

  // Every layer's outline as PlacementCutResolver::layerOutline() shares it at the placement's
  // size, hidden layers' too, one cut for each in the sticker's order (no peel tab).
  Answer layerOutlines(CutAsker asker, const Placement& placement, const Sticker& sticker);

  struct Bounds {
    std::optional<Rect> box;
    bool exact = false;
  };
  // PlacementCutResolver::layerOutlineBounds() for the placement; while its outlines are on
  // their way, the box of those that stand in.
  Bounds layerOutlineBounds(CutAsker asker, const Placement& placement, const Sticker& sticker);

  // Whether every resolution an asker still wants has landed.
  bool isSettled() const;

 signals:
  // What the asker wanted for the placement has landed: what stood in may be asked again.
  void landed(const glimra::Uuid& placementID, glimra::CutAsker asker);

 private:
  using Key = PlacementCutResolver::CacheKey;

  struct SlotKey {
    Uuid placementID;
    CutAsker asker = CutAsker::canvasTiles;
    friend bool operator==(const SlotKey&, const SlotKey&) = default;
  };
  struct SlotKeyHash {
    std::size_t operator()(const SlotKey& key) const noexcept;
  };
  // What one asker shows of one placement and what it waits for.
  struct Slot {
    Uuid stickerID;
    std::optional<Key> wanted;
    // The key `shown` was resolved for; none while it is the plain outlines.
    std::optional<Key> shownKey;
    std::shared_ptr<const Resolution> shown;
  };
  // A resolution handed to the pool, and how many slots still want it.
  struct Pending {
    std::shared_ptr<std::atomic<bool>> wanted;
    int wanters = 0;
    Placement placement;
    std::shared_ptr<const Sticker> sticker;
  };
  // One copy of a sticker as its cuts are resolved (its layers' signature tells), and its
  // plain outlines, shared by every placement that asks: copies of a drawing of hundreds of
  // shapes would otherwise copy every path for each placement that asks.
  struct StickerShare {
    std::string signature;
    std::shared_ptr<const Sticker> sticker;
    std::shared_ptr<const Resolution> plain;
  };

  const StickerShare& shareOf(const Sticker& sticker, const Key& key);
  void want(Slot& slot, const Key& key, const Placement& placement, const Sticker& sticker);
  void unwant(const Key& key);
  void start(const Key& key, Pending& pending);
  void arrived(const Key& key, std::optional<Resolution> resolution);
  void forgetIdleSlots();

  QThreadPool* pool_;
  std::unordered_map<SlotKey, Slot, SlotKeyHash> slots_;
  std::unordered_map<Key, Pending> pending_;
  std::unordered_map<Uuid, StickerShare> shares_;
};

}  // namespace glimra

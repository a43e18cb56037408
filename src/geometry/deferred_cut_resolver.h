#pragma once

#include <QObject>
#include <atomic>
#include <memory>
#include <optional>
#include <unordered_map>

#include "geometry/placement_cut_resolver.h"
#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/sticker.h"
#include "platform/uuid.h"

class QThreadPool;

namespace glimra {

// The placements' cuts for the window's thread, which never waits for a cut: what the store
// holds is answered at once; anything else is resolved on a pool while the cuts last landed
// for that placement (or its plain outlines, the first time) stand in, and `landed` asks the
// window to ask again. A drawing whose knife takes seconds keeps the window answering, and
// its cut line follows once it is there.
//
// Each placement (by its id, its sticker's and its size) wants one key at a time: a resolution
// for a key it no longer wants is not started, and one that lands too late is not shown. A
// placement at a size not seen before is shown meanwhile with its cut last landed at another.
class DeferredCutResolver : public QObject {
  Q_OBJECT

 public:
  // Resolutions run on `pool`; without one, each is resolved at once on the caller's thread,
  // for views that may wait (a picture drawn for a test or off the window).
  explicit DeferredCutResolver(QThreadPool* pool, QObject* parent = nullptr);
  ~DeferredCutResolver() override;

  struct Answer {
    PlacementCutResolver::PlacementResolution resolution;
    // False while the placement's own resolution is on its way: the cuts last landed for it,
    // or its layers' plain outlines, stand in.
    bool exact = false;
  };
  // The placement's cuts and peel tab, as PlacementCutResolver::resolution() gives them.
  Answer resolution(const Placement& placement, const Sticker& sticker);

  // Every layer's outline as PlacementCutResolver::layerOutline() shares it at the placement's
  // size, hidden layers' too, one cut for each in the sticker's order (no peel tab).
  Answer layerOutlines(const Placement& placement, const Sticker& sticker);

  struct Bounds {
    std::optional<Rect> box;
    bool exact = false;
  };
  // PlacementCutResolver::layerOutlineBounds() for the placement; while its outlines are on
  // their way, the box of those that stand in.
  Bounds layerOutlineBounds(const Placement& placement, const Sticker& sticker);

  // Whether every resolution a placement still wants has landed.
  bool isSettled() const;

 signals:
  // A resolution a placement wanted has landed: what stood in for it may be asked again.
  void landed();

 private:
  using Key = PlacementCutResolver::CacheKey;
  using Resolution = PlacementCutResolver::PlacementResolution;

  struct SlotKey {
    Uuid placementID;
    Uuid stickerID;
    Size size;  // empty for the last landed at any size
    friend bool operator==(const SlotKey&, const SlotKey&) = default;
  };
  struct SlotKeyHash {
    std::size_t operator()(const SlotKey& key) const noexcept;
  };
  struct Landed {
    Key key;
    Resolution resolution;
  };
  // What one placement shows and what it waits for.
  struct Slot {
    std::optional<Key> wanted;
    std::optional<Landed> last;
  };
  // A resolution handed to the pool, and how many slots still want it.
  struct Pending {
    std::shared_ptr<std::atomic<bool>> wanted;
    int wanters = 0;
    Placement placement;
    Sticker sticker;
  };

  void want(Slot& slot, const Key& key, const Placement& placement, const Sticker& sticker);
  void unwant(const Key& key);
  void start(const Key& key, Pending& pending);
  void arrived(const Key& key, std::optional<Resolution> resolution);
  void forgetIdleSlots();

  QThreadPool* pool_;
  std::unordered_map<SlotKey, Slot, SlotKeyHash> slots_;
  // The resolution last landed for a placement at any size.
  std::unordered_map<SlotKey, Landed, SlotKeyHash> recent_;
  std::unordered_map<Key, Pending> pending_;
};

}  // namespace glimra

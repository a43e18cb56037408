#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace glimra {

// Values by key, in the order of their last use, each counted at the bytes that `Measure`
// gives for it: the bookkeeping of a cache that lets its least recently used values go when
// it grows too large. Uses are stamped with numbers that the owner hands out, so the owner
// can compare the ages of values in several tables. Not thread-safe: the owner locks.
//
// Keys may be long texts, so each is hashed once per call and stored once, with its hash.
template <class Key, class Value, class Measure>
class RecencyTable {
 public:
  std::size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  std::size_t bytes() const { return bytes_; }

  // The key's value, now last used at `stamp`; null when absent.
  Value* use(const Key& key, std::uint64_t stamp) {
    const auto found = index_.find(Ref{std::hash<Key>{}(key), &key});
    if (found == index_.end()) return nullptr;
    return &moveToBack(found->second, stamp).value;
  }

  // The key's value without counting as a use; null when absent.
  const Value* peek(const Key& key) const {
    const auto found = index_.find(Ref{std::hash<Key>{}(key), &key});
    return found == index_.end() ? nullptr : &found->second->value;
  }

  // Hands the key's value (made as `Value{}` when missing) to `edit`, counts it anew and
  // marks it last used at `stamp`.
  template <class K, class Edit>
  void edit(K&& key, std::uint64_t stamp, Edit&& edit) {
    const std::size_t hash = std::hash<Key>{}(key);
    auto found = index_.find(Ref{hash, &key});
    if (found == index_.end()) {
      order_.push_back({std::forward<K>(key), Value{}, 0, stamp, hash});
      found = index_.emplace(Ref{hash, &order_.back().key}, std::prev(order_.end())).first;
    }
    Slot& slot = moveToBack(found->second, stamp);
    edit(slot.value);
    bytes_ -= slot.bytes;
    slot.bytes = Measure{}(slot.key, slot.value);
    bytes_ += slot.bytes;
  }

  // When the least recently used value was last used; only for a table that is not empty.
  std::uint64_t oldestUse() const { return order_.front().lastUse; }

  void dropOldest() {
    const Slot& oldest = order_.front();
    bytes_ -= oldest.bytes;
    index_.erase(Ref{oldest.hash, &oldest.key});
    order_.pop_front();
  }

 private:
  struct Slot {
    Key key;
    Value value;
    std::size_t bytes = 0;
    std::uint64_t lastUse = 0;
    std::size_t hash = 0;
  };
  // From the least to the most recently used. A hash map's own order would keep whichever
  // keys happen to sit in its last buckets through every trim.
  using Order = std::list<Slot>;

  // A key in the index: the slot's own, or the one being looked up.
  struct Ref {
    std::size_t hash;
    const Key* key;
  };
  struct RefHash {
    std::size_t operator()(const Ref& ref) const noexcept { return ref.hash; }
  };
  struct RefEqual {
    bool operator()(const Ref& a, const Ref& b) const {
      return a.hash == b.hash && *a.key == *b.key;
    }
  };

  Slot& moveToBack(typename Order::iterator slot, std::uint64_t stamp) {
    order_.splice(order_.end(), order_, slot);
    order_.back().lastUse = stamp;
    return order_.back();
  }

  Order order_;
  std::unordered_map<Ref, typename Order::iterator, RefHash, RefEqual> index_;
  std::size_t bytes_ = 0;
};

}  // namespace glimra

#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/sticker.h"
#include "model/sticker_group.h"
#include "platform/uuid.h"

namespace glimra {

// Where a sticker sits in the library: its group's index and its index within that group.
// Valid until the library's groups next change.
struct StickerLocation {
  std::size_t group = 0;
  std::size_t sticker = 0;
  friend bool operator==(const StickerLocation&, const StickerLocation&) = default;
};

// The sticker library: its groups in the sidebar's order, each with its stickers in order.
//
// One ID may stand in more than one group; a lookup by ID finds the first sticker with it,
// groups and stickers taken in order. The library keeps an index from each ID to that first
// sticker, so a lookup does not scan the groups; every change goes through a method here, which
// keeps the index current.
class StickerLibrary {
 public:
  StickerLibrary() = default;
  // Implicit: a list of groups is a library.
  StickerLibrary(std::vector<StickerGroup> groups);
  StickerLibrary(std::initializer_list<StickerGroup> groups)
      : StickerLibrary(std::vector<StickerGroup>(groups)) {}

  // --- The groups ----------------------------------------------------------------------------
  const std::vector<StickerGroup>& groups() const { return groups_; }
  auto begin() const { return groups_.begin(); }
  auto end() const { return groups_.end(); }
  bool empty() const { return groups_.empty(); }
  std::size_t size() const { return groups_.size(); }
  const StickerGroup& operator[](std::size_t index) const { return groups_[index]; }
  const StickerGroup& at(std::size_t index) const { return groups_.at(index); }
  const StickerGroup& front() const { return groups_.front(); }
  const StickerGroup& back() const { return groups_.back(); }

  // --- Lookups -------------------------------------------------------------------------------
  // The first sticker with the ID.
  std::optional<StickerLocation> locate(const Uuid& stickerID) const;
  // Null when there is none; valid until the library next changes.
  const Sticker* sticker(const Uuid& stickerID) const;
  bool contains(const Uuid& stickerID) const { return index_.contains(stickerID); }
  // Every sticker with the ID, in order.
  std::vector<StickerLocation> locateAll(const Uuid& stickerID) const;
  const Sticker& stickerAt(StickerLocation location) const {
    return groups_[location.group].stickers[location.sticker];
  }

  // The index of the group with this ID.
  std::optional<std::size_t> groupIndex(const Uuid& groupID) const;
  const StickerGroup* group(const Uuid& groupID) const;
  // The index of the first group with this name.
  std::optional<std::size_t> groupIndexNamed(const std::string& name) const;

  // The first sticker, in order, that `matches` accepts.
  std::optional<StickerLocation> findSticker(
      const std::function<bool(const Sticker&)>& matches) const;
  bool anySticker(const std::function<bool(const Sticker&)>& matches) const {
    return findSticker(matches).has_value();
  }
  // Every sticker in order, with where it sits.
  void forEachSticker(const std::function<void(StickerLocation, const Sticker&)>& visit) const;
  void forEachSticker(const std::function<void(const Sticker&)>& visit) const;

  // --- Changes -------------------------------------------------------------------------------
  // Changes one sticker in place.
  void updateSticker(StickerLocation location, const std::function<void(Sticker&)>& change);
  // Changes the groups in any way; the index is built again afterwards.
  void updateGroups(const std::function<void(std::vector<StickerGroup>&)>& change);

  // The index is derived from the groups, so two libraries are equal when their groups are.
  friend bool operator==(const StickerLibrary& a, const StickerLibrary& b) {
    return a.groups_ == b.groups_;
  }

 private:
  void rebuildIndex();

  std::vector<StickerGroup> groups_;
  std::unordered_map<Uuid, StickerLocation> index_;  // ID -> first sticker with it
};

}  // namespace glimra

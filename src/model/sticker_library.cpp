/*
 * Keeps sticker groups together with an index from each sticker ID to the first place it stands.
 * Lookups by ID start from the index, while searches by group or by predicate scan the groups in
 * order. The update methods run the caller's change on the live data first and bring the index
 * back in line after it, so a callback that looks a sticker up by ID still meets the old index.
 */
#include "model/sticker_library.h"

#include <algorithm>
#include <utility>

namespace glimra {

StickerLibrary::StickerLibrary(std::vector<StickerGroup> groups) : groups_(std::move(groups)) {
  rebuildIndex();
}

std::optional<StickerLocation> StickerLibrary::locate(const Uuid& stickerID) const {
  const auto found = index_.find(stickerID);
  if (found == index_.end()) return std::nullopt;
  return found->second;
}

const Sticker* StickerLibrary::sticker(const Uuid& stickerID) const {
  const auto found = index_.find(stickerID);
  if (found == index_.end()) return nullptr;
  return &stickerAt(found->second);
}

std::vector<StickerLocation> StickerLibrary::locateAll(const Uuid& stickerID) const {
  const auto first = locate(stickerID);
  if (!first) return {};
  // Repeats can only come after the first.
  std::vector<StickerLocation> all{*first};
  for (std::size_t g = first->group; g < groups_.size(); ++g) {
    const auto& stickers = groups_[g].stickers;
    // The scan goes on just past the first match and starts at 0 in later groups: with the first
    // at {1, 2}, it continues from {1, 3} and then {2, 0}.
    for (std::size_t s = g == first->group ? first->sticker + 1 : 0; s < stickers.size(); ++s) {
      if (stickers[s].id == stickerID) all.push_back({g, s});
    }
  }
  return all;
}

std::optional<std::size_t> StickerLibrary::groupIndex(const Uuid& groupID) const {
  const auto found = std::find_if(groups_.begin(), groups_.end(),
                                  [&](const StickerGroup& group) { return group.id == groupID; });
  if (found == groups_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - groups_.begin());
}

const StickerGroup* StickerLibrary::group(const Uuid& groupID) const {
  const auto index = groupIndex(groupID);
  return index ? &groups_[*index] : nullptr;
}

std::optional<std::size_t> StickerLibrary::groupIndexNamed(const std::string& name) const {
  const auto found = std::find_if(groups_.begin(), groups_.end(),
                                  [&](const StickerGroup& group) { return group.name == name; });
  if (found == groups_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - groups_.begin());
}

std::optional<StickerLocation> StickerLibrary::findSticker(
    const std::function<bool(const Sticker&)>& matches) const {
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const auto& stickers = groups_[g].stickers;
    for (std::size_t s = 0; s < stickers.size(); ++s) {
      if (matches(stickers[s])) return StickerLocation{g, s};
    }
  }
  return std::nullopt;
}

void StickerLibrary::forEachSticker(
    const std::function<void(StickerLocation, const Sticker&)>& visit) const {
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const auto& stickers = groups_[g].stickers;
    for (std::size_t s = 0; s < stickers.size(); ++s) visit({g, s}, stickers[s]);
  }
}

void StickerLibrary::forEachSticker(const std::function<void(const Sticker&)>& visit) const {
  for (const StickerGroup& group : groups_) {
    for (const Sticker& sticker : group.stickers) visit(sticker);
  }
}

void StickerLibrary::updateSticker(StickerLocation location,
                                   const std::function<void(Sticker&)>& change) {
  // The location is not checked, so it must come from the library's current groups.
  Sticker& sticker = groups_[location.group].stickers[location.sticker];
  // Copied before the change, since the reference shows the new ID afterwards. Other edits move no
  // sticker and leave the IDs as they were, so the full pass of a rebuild is spent only when the
  // ID differs.
  const Uuid before = sticker.id;
  change(sticker);
  if (sticker.id != before) rebuildIndex();
}

void StickerLibrary::updateGroups(const std::function<void(std::vector<StickerGroup>&)>& change) {
  change(groups_);
  rebuildIndex();
}

void StickerLibrary::rebuildIndex() {
  // Cleared first because try_emplace leaves existing entries alone, so old locations would
  // otherwise survive.
  index_.clear();
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const auto& stickers = groups_[g].stickers;
    // The first sticker with an ID keeps its place.
    for (std::size_t s = 0; s < stickers.size(); ++s)
      index_.try_emplace(stickers[s].id, StickerLocation{g, s});
  }
}

}  // namespace glimra

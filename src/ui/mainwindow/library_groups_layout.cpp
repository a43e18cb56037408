#include "ui/mainwindow/library_groups_layout.h"

#include <algorithm>
#include <cmath>

namespace glimra {

std::pair<int, double> LibraryGroupsLayout::gridColumns(double width) {
  // As many columns of the smallest width as fit; the rest of the width widens them up to
  // their largest width.
  const int columns = std::max(
      1, static_cast<int>(std::floor((width + kColumnSpacing) / (kMinimumCell + kColumnSpacing))));
  const double share = (width - kColumnSpacing * (columns - 1)) / columns;
  return {columns, std::clamp(share, kMinimumCell, kMaximumCell)};
}

LibraryGroupsLayout::LibraryGroupsLayout(const StickerLibrary& library,
                                         const std::set<Uuid>& collapsed, double width)
    : width_(width) {
  const double contentWidth = std::max(0.0, width - 2 * kSidePadding);
  const double gridSpace = std::max(0.0, contentWidth - kGridLeading);
  const auto [columns, cell] = gridColumns(gridSpace);
  const double gridWidth = columns * cell + (columns - 1) * kColumnSpacing;
  double y = kTopPadding;
  groups_.reserve(library.size());
  for (const StickerGroup& group : library) {
    Group slot;
    slot.id = group.id;
    slot.expanded = !collapsed.contains(group.id);
    slot.count = group.stickers.size();
    slot.columns = columns;
    slot.cell = cell;
    slot.header = QRectF(kSidePadding, y, contentWidth, kHeaderHeight);
    double bottom = slot.header.bottom();
    if (slot.expanded) {
      const double gridTop = bottom + kGroupSpacing + kGridTop;
      const auto rows = static_cast<double>((slot.count + columns - 1) / columns);
      const double gridHeight = rows > 0 ? rows * cell + (rows - 1) * kRowSpacing : 0;
      const double left = kSidePadding + kGridLeading + (gridSpace - gridWidth) / 2;
      slot.grid = QRectF(left, gridTop, gridWidth, gridHeight);
      bottom = gridTop + gridHeight;
    }
    slot.frame = QRectF(kSidePadding, y, contentWidth, bottom - y);
    groups_.push_back(slot);
    y = bottom + kGroupSpacing;
  }
  height_ = (groups_.empty() ? kTopPadding : groups_.back().frame.bottom()) + kBottomPadding;
}

QRectF LibraryGroupsLayout::Group::thumbRect(std::size_t index) const {
  const auto row = static_cast<double>(index / columns);
  const auto column = static_cast<double>(index % columns);
  return QRectF(grid.left() + column * (cell + kColumnSpacing),
                grid.top() + row * (cell + kRowSpacing), cell, cell);
}

std::pair<std::size_t, std::size_t> LibraryGroupsLayout::Group::stickersBetween(
    double top, double bottom) const {
  if (!expanded || count == 0 || bottom < grid.top() || top > grid.bottom()) return {0, 0};
  const double pitch = cell + kRowSpacing;
  const auto rows = (count + columns - 1) / columns;
  const auto firstRow =
      static_cast<std::size_t>(std::max(0.0, std::floor((top - grid.top() - cell) / pitch) + 1));
  const auto lastRow = std::min(
      rows, static_cast<std::size_t>(std::max(0.0, std::floor((bottom - grid.top()) / pitch))) + 1);
  if (firstRow >= lastRow) return {0, 0};
  return {firstRow * columns, std::min(count, lastRow * columns)};
}

LibraryGroupsLayout::Hit LibraryGroupsLayout::hitTest(QPointF point) const {
  const auto group = groupAt(point);
  if (!group) return {};
  const Group& slot = groups_[*group];
  if (slot.header.contains(point)) return {Hit::Kind::header, *group, 0};
  const auto [first, last] = slot.stickersBetween(point.y(), point.y());
  for (std::size_t index = first; index < last; ++index) {
    if (slot.thumbRect(index).contains(point)) return {Hit::Kind::thumb, *group, index};
  }
  return {};
}

std::optional<std::size_t> LibraryGroupsLayout::groupAt(QPointF point) const {
  // Frames run down the list in order, so the first whose bottom lies below the point is
  // the only candidate.
  const auto found =
      std::lower_bound(groups_.begin(), groups_.end(), point.y(),
                       [](const Group& slot, double y) { return slot.frame.bottom() < y; });
  if (found == groups_.end() || !found->frame.contains(point)) return std::nullopt;
  return static_cast<std::size_t>(found - groups_.begin());
}

void LibraryGroupsLayout::forEachThumb(
    const QRectF& area,
    const std::function<void(std::size_t, std::size_t, const QRectF&)>& visit) const {
  for (std::size_t group = 0; group < groups_.size(); ++group) {
    const Group& slot = groups_[group];
    if (slot.frame.bottom() < area.top()) continue;
    if (slot.frame.top() > area.bottom()) break;
    const auto [first, last] = slot.stickersBetween(area.top(), area.bottom());
    for (std::size_t index = first; index < last; ++index) {
      const QRectF rect = slot.thumbRect(index);
      if (rect.intersects(area)) visit(group, index, rect);
    }
  }
}

std::map<Uuid, QRectF> LibraryGroupsLayout::headerFrames() const {
  std::map<Uuid, QRectF> frames;
  for (const Group& slot : groups_) frames[slot.id] = slot.header;
  return frames;
}

std::map<Uuid, QRectF> LibraryGroupsLayout::groupFrames() const {
  std::map<Uuid, QRectF> frames;
  for (const Group& slot : groups_) frames[slot.id] = slot.frame;
  return frames;
}

}  // namespace glimra

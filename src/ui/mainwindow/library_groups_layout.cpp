/*
 * Turns the library, the collapsed groups and a width into rectangles, then answers paint, hit and
 * keyboard questions from them. The constructor stacks the groups from top to bottom with one
 * column count and cell size for all; thumbRect works out a cell on demand, so no rectangle is
 * stored per sticker. Hit tests and area visits first narrow a vertical span to whole rows with
 * stickersBetween, then test single cells. Keyboard steps use group and sticker indexes and pass
 * over groups that show no cards. A changed library, collapse or width needs a new layout.
 */
#include "ui/mainwindow/library_groups_layout.h"

#include <algorithm>
#include <cmath>

namespace glimra {

std::pair<int, double> LibraryGroupsLayout::gridColumns(double width) {
  // As many columns of the smallest width as fit; the rest of the width widens them up to
  // their largest width.
  const int columns = std::max(
      1, static_cast<int>(std::floor((width + kColumnSpacing) / (kMinimumCell + kColumnSpacing))));
  // A width of 260 gives floor(268 / 120) = 2 columns and a share of 126. At 300 there are still 2
  // columns, but the share of 146 is cut to 140 and the rest stays empty. Below 112 the single
  // column keeps its 112 and is wider than the space.
  const double share = (width - kColumnSpacing * (columns - 1)) / columns;
  return {columns, std::clamp(share, kMinimumCell, kMaximumCell)};
}

// With a width of 300 the grid space is 264, which gives 2 columns of 128. The first header runs
// from 16 to 65 and its grid starts at 79; 3 stickers fill 2 rows, 268 high, so the next header
// starts at 347 + 12 = 359.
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
      // Rounds up, so a last row that is not full still counts. An open group without stickers has
      // 0 rows, and the test below keeps its height from turning negative.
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
  // Measured from the last frame rather than from y, which already includes the spacing before a
  // further group.
  height_ = (groups_.empty() ? kTopPadding : groups_.back().frame.bottom()) + kBottomPadding;
}

// Does not check the index: it must be below count, and the group must be expanded, because a
// collapsed group keeps an empty grid at the origin.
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
  // Skips the rows that end at or above top. With a cell of 128 and a pitch of 140, a span lying
  // 130 below the grid's top gives floor(2 / 140) + 1 = 1, and lastRow is also 1, so a span inside
  // a row gap yields nothing. The max keeps a negative value out of the unsigned cast when top
  // lies above the grid.
  const auto firstRow =
      static_cast<std::size_t>(std::max(0.0, std::floor((top - grid.top() - cell) / pitch) + 1));
  const auto lastRow = std::min(
      rows, static_cast<std::size_t>(std::max(0.0, std::floor((bottom - grid.top()) / pitch))) + 1);
  if (firstRow >= lastRow) return {0, 0};
  // The last row may be short, so the end is cut to count: 3 stickers in 2 columns end at 3, not
  // 4.
  return {firstRow * columns, std::min(count, lastRow * columns)};
}

LibraryGroupsLayout::Hit LibraryGroupsLayout::hitTest(QPointF point) const {
  const auto group = groupAt(point);
  if (!group) return {};
  const Group& slot = groups_[*group];
  if (slot.header.contains(point)) return {Hit::Kind::header, *group, 0};
  // A span without height meets at most one row, so the loop tests no more than one cell per
  // column.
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
  // A point in the spacing between two groups finds the lower one as candidate, whose frame does
  // not contain it.
  if (found == groups_.end() || !found->frame.contains(point)) return std::nullopt;
  return static_cast<std::size_t>(found - groups_.begin());
}

void LibraryGroupsLayout::forEachThumb(
    const QRectF& area,
    const std::function<void(std::size_t, std::size_t, const QRectF&)>& visit) const {
  for (std::size_t group = 0; group < groups_.size(); ++group) {
    const Group& slot = groups_[group];
    if (slot.frame.bottom() < area.top()) continue;
    // Frames are ordered by y, so the groups after this one lie below the area too.
    if (slot.frame.top() > area.bottom()) break;
    const auto [first, last] = slot.stickersBetween(area.top(), area.bottom());
    for (std::size_t index = first; index < last; ++index) {
      const QRectF rect = slot.thumbRect(index);
      if (rect.intersects(area)) visit(group, index, rect);
    }
  }
}

namespace {

// The keyboard methods pick groups by this test, which also keeps their count - 1 from wrapping
// below zero.
bool showsCards(const LibraryGroupsLayout::Group& slot) {
  return slot.expanded && slot.count > 0;
}

}  // namespace

std::optional<LibraryGroupsLayout::Card> LibraryGroupsLayout::firstCard() const {
  const auto found = std::find_if(groups_.begin(), groups_.end(), showsCards);
  if (found == groups_.end()) return std::nullopt;
  return Card{static_cast<std::size_t>(found - groups_.begin()), 0};
}

std::optional<LibraryGroupsLayout::Card> LibraryGroupsLayout::lastCard() const {
  const auto found = std::find_if(groups_.rbegin(), groups_.rend(), showsCards);
  if (found == groups_.rend()) return std::nullopt;
  // Turns the reverse position into a forward index: with 3 groups and the last one collapsed,
  // rend() - found is 2, so the index is 1.
  return Card{static_cast<std::size_t>(groups_.rend() - found - 1), found->count - 1};
}

std::optional<LibraryGroupsLayout::Card> LibraryGroupsLayout::cardAPageFrom(Card from, bool down,
                                                                            double page) const {
  const Step step = down ? Step::down : Step::up;
  const auto centreOf = [this](Card card) {
    return groups_[card.group].thumbRect(card.sticker).center().y();
  };
  // This first step is taken whatever its distance, so a small page still moves one card. It also
  // rejects a bad `from` before centreOf uses its indexes.
  std::optional<Card> reached = cardNextTo(from, step);
  if (!reached) return std::nullopt;
  const double start = centreOf(from);
  while (const auto next = cardNextTo(*reached, step)) {
    // Distance is measured between card centres: with rows 140 apart, a page of 300 allows 280 and
    // stops before 420.
    if (std::abs(centreOf(*next) - start) > page) break;
    reached = next;
  }
  return reached;
}

std::optional<LibraryGroupsLayout::Card> LibraryGroupsLayout::cardNextTo(Card from,
                                                                         Step step) const {
  // A card kept from an earlier layout may no longer exist or may lie in a collapsed group; it
  // then has no neighbour.
  if (from.group >= groups_.size() || !showsCards(groups_[from.group]) ||
      from.sticker >= groups_[from.group].count) {
    return std::nullopt;
  }
  const Group& slot = groups_[from.group];
  const auto columns = static_cast<std::size_t>(slot.columns);
  const std::size_t column = from.sticker % columns;
  const bool forward = step == Step::right || step == Step::down;
  // Within the group first.
  switch (step) {
    case Step::left:
      if (from.sticker > 0) return Card{from.group, from.sticker - 1};
      break;
    case Step::right:
      if (from.sticker + 1 < slot.count) return Card{from.group, from.sticker + 1};
      break;
    case Step::up:
      if (from.sticker >= columns) return Card{from.group, from.sticker - columns};
      break;
    case Step::down:
      if (from.sticker + columns < slot.count) return Card{from.group, from.sticker + columns};
      // A shorter last row below: its last card.
      if (from.sticker / columns < (slot.count - 1) / columns) {
        // From card 1 of 3 in 2 columns, 1 + 2 is past the end, but a row does lie below, so the
        // step lands on card 2.
        return Card{from.group, slot.count - 1};
      }
      break;
  }
  // Then over into the next group that shows cards, the way the key points.
  std::optional<std::size_t> next;
  if (forward) {
    for (std::size_t group = from.group + 1; group < groups_.size() && !next; ++group) {
      if (showsCards(groups_[group])) next = group;
    }
  } else {
    // Looks at group - 1, so the unsigned index stops at 0 instead of wrapping around.
    for (std::size_t group = from.group; group > 0 && !next; --group) {
      if (showsCards(groups_[group - 1])) next = group - 1;
    }
  }
  if (!next) return std::nullopt;
  const std::size_t count = groups_[*next].count;
  switch (step) {
    case Step::right:
      return Card{*next, 0};
    case Step::left:
      return Card{*next, count - 1};
    case Step::down:
      return Card{*next, std::min(column, count - 1)};
    case Step::up:
      // Enters at the last row, in the same column where it has one: with 3 stickers in 2 columns
      // that row starts at 2, so column 1 gives 3, cut to 2.
      return Card{*next, std::min((count - 1) / columns * columns + column, count - 1)};
  }
  return std::nullopt;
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

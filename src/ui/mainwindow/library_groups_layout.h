#pragma once

#include <QPointF>
#include <QRectF>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "model/sticker_library.h"
#include "platform/uuid.h"

namespace glimra {

// Where each group header and sticker thumbnail of the library sidebar lies, in the padded
// box of the group list (the space every frame and drag position of the list is measured
// in). Computed from the library, the collapsed groups and the width alone, so a paint or a
// hit test touches only the rows it needs however large the library is.
class LibraryGroupsLayout {
 public:
  static constexpr double kSidePadding = 12;
  static constexpr double kTopPadding = 16;
  static constexpr double kBottomPadding = 32;
  static constexpr double kGroupSpacing = 12;
  static constexpr double kHeaderHeight = 49;
  static constexpr double kGridLeading = 12;
  static constexpr double kGridTop = 2;
  static constexpr double kMinimumCell = 112;
  static constexpr double kMaximumCell = 140;
  static constexpr double kColumnSpacing = 8;
  static constexpr double kRowSpacing = 12;

  // One group: its header, its whole frame (header and grid) and its grid of square cells.
  struct Group {
    Uuid id;
    QRectF header;
    QRectF frame;
    QRectF grid;  // the cells' box, centred in the space left of the grid's leading pad
    bool expanded = true;
    std::size_t count = 0;
    int columns = 1;
    double cell = kMinimumCell;

    QRectF thumbRect(std::size_t index) const;
    // The range [first, last) of stickers whose rows meet the vertical span.
    std::pair<std::size_t, std::size_t> stickersBetween(double top, double bottom) const;
  };

  struct Hit {
    enum class Kind { none, header, thumb };
    Kind kind = Kind::none;
    std::size_t group = 0;
    std::size_t sticker = 0;
    friend bool operator==(const Hit&, const Hit&) = default;
  };

  // A card by its place in the library: the group's index and the sticker's in that group.
  struct Card {
    std::size_t group = 0;
    std::size_t sticker = 0;
    friend bool operator==(const Card&, const Card&) = default;
  };
  enum class Step { left, right, up, down };

  LibraryGroupsLayout() = default;
  LibraryGroupsLayout(const StickerLibrary& library, const std::set<Uuid>& collapsed, double width);

  const std::vector<Group>& groups() const { return groups_; }
  double height() const { return height_; }
  double width() const { return width_; }

  // The header or thumbnail under the point, else none. Gaps between cells hit nothing.
  Hit hitTest(QPointF point) const;
  // The group whose frame holds the point, for drops aimed at a group.
  std::optional<std::size_t> groupAt(QPointF point) const;
  // Every thumbnail that meets the area, group by group and in order.
  void forEachThumb(const QRectF& area,
                    const std::function<void(std::size_t group, std::size_t sticker,
                                             const QRectF& rect)>& visit) const;

  // The first card shown (collapsed groups show none), for the keyboard focus to start at.
  std::optional<Card> firstCard() const;
  // Where an arrow key takes the keyboard focus from `from`: left and right to the card before
  // and after in library order, up and down to the card above and below in the same column,
  // over into the next group shown; nothing at either end.
  std::optional<Card> cardNextTo(Card from, Step step) const;
  // The last card shown, for End.
  std::optional<Card> lastCard() const;
  // Where Page Up or Down takes the keyboard focus from `from`: up or down the same column
  // (over into the groups shown, as the arrows go) as far as stays within `page` of it, at
  // least one card, and never past either end.
  std::optional<Card> cardAPageFrom(Card from, bool down, double page) const;

  std::map<Uuid, QRectF> headerFrames() const;
  std::map<Uuid, QRectF> groupFrames() const;

  // The columns and cell width of an adaptive grid `width` wide.
  static std::pair<int, double> gridColumns(double width);

 private:
  std::vector<Group> groups_;
  double height_ = kTopPadding + kBottomPadding;
  double width_ = 0;
};

}  // namespace glimra

#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A drawing of what the cutter is told: every knife-up travel and knife-down move of a PLT
// stream on the sheet, with its direction, start and end, and a legend beside the sheet.
// It reads the stream back rather than the cut paths, so it shows exactly what was sent.
namespace glimra::DebugToolpathSVG {

// Sheet millimetres: x to the right from the left edge, y down from the top edge.
struct Point {
  double x = 0;
  double y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

struct ToolMove {
  Point from;
  Point to;
  bool cut = false;                      // knife down; false for a travel
  std::optional<std::int64_t> pressure;  // the "KP" in force, when it read as a number

  friend bool operator==(const ToolMove&, const ToolMove&) = default;
};

// The moves of a PLT stream on a sheet `sheetHeightMM` high, in order. Tokens that are not
// a pressure or a two-number move are skipped; the first position only places the knife,
// and a position within 0.0001 mm of the last makes no move.
std::vector<ToolMove> parseToolMoves(std::string_view plt, double sheetHeightMM);

// Three decimals at most, without trailing zeros or a trailing full stop ("101.6", "25").
std::string formatNumber(double value);

// The drawing of the PLT stream on the sheet the cut SVG states (4 x 7 in when it states
// none), kiss and perforation moves told apart by the two pressures. Never fails.
QByteArray makeSVG(const QByteArray& cutSVG, const QByteArray& plt, std::int64_t kissPressure,
                   std::int64_t perfPressure);

}  // namespace glimra::DebugToolpathSVG

/*
 * Turns a PLT stream into a picture of the knife's path. The sheet size is read from the cut SVG
 * first, because the parser needs the height to flip the stream's axis into y-down millimetres.
 * The parser walks the tokens while carrying the last position and pressure, and yields moves that
 * makeSVG draws in two passes, travels and then cuts. The remaining helpers build SVG fragments as
 * text, and the legend goes in a strip to the right of the sheet.
 */
#include "render/debug_toolpath_svg.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/ascii_text.h"
#include "platform/number_text.h"
#include "render/cut_svg_probe.h"
#include "render/output_units.h"

namespace glimra::DebugToolpathSVG {
namespace {

constexpr double kSamePosition = 0.0001;
constexpr double kLegendWidthMM = 72;

const std::string kKissColour = "#e5007e";
const std::string kPerfColour = "#ff8a00";
const std::string kTravelColour = "#246bce";

// Decimal digits with an optional sign; nothing for anything else or an overflow.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  // from_chars accepts a minus but no plus, so the plus is removed by hand. The second test keeps
  // "+-5" from being read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  // Stopping short of the end means trailing characters, so "12x" is rejected instead of read as
  // 12.
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// "a,b" of a move token, both integers; nothing unless there are exactly two parts.
std::optional<std::pair<std::int64_t, std::int64_t>> coordinates(std::string_view text) {
  std::vector<std::string_view> parts;
  // Empty text before the first number is skipped, so ",5,7" reads as 5 and 7. In "1,2,3" the
  // second part is "2,3", which then fails as an integer.
  while (!text.empty() && parts.size() < 2) {
    const auto comma = text.find(',');
    // The second part runs to the end, commas and all.
    const std::string_view part =
        parts.size() == 1 || comma == std::string_view::npos ? text : text.substr(0, comma);
    if (!part.empty()) parts.push_back(part);
    if (part.size() == text.size()) break;
    text.remove_prefix(part.empty() ? 1 : part.size() + 1);
  }
  if (parts.size() != 2) return std::nullopt;
  const auto a = parseInteger(parts[0]);
  const auto b = parseInteger(parts[1]);
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

// Works character by character on the input, so the ampersands it writes are not escaped again.
std::string escaped(std::string_view text) {
  std::string result;
  for (const char c : text) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '"':
        result += "&quot;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      default:
        result += c;
    }
  }
  return result;
}

// The value goes in unescaped, so it must hold no quotes or markup characters.
std::string quoted(const std::string& name, const std::string& value) {
  return " " + name + "=\"" + value + "\"";
}

std::string N(double value) {
  return formatNumber(value);
}

// The arrow head's corners at `to`, or nothing for a move too short to show a direction.
std::optional<std::string> arrowHead(Point from, Point to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  // Written as a negated test so that a NaN length is turned away as well.
  if (!(length > 0.001)) return std::nullopt;
  // The head grows with the move within limits: a 1 mm move gets 0.65, a 2 mm move 0.9 and a 10 mm
  // move 1.55.
  const double head = std::clamp(0.45 * length, 0.65, 1.55);
  const double halfWidth = 0.42 * head;
  const double ux = dx / length;
  const double uy = dy / length;
  const Point base{to.x - head * ux, to.y - head * uy};
  const auto corner = [](double x, double y) { return N(x) + "," + N(y); };
  // (-uy, ux) is the direction turned by a right angle, which sets the two back corners either
  // side of the line. A move from (0, 0) to (10, 0) gives "10,0 8.45,0.651 8.45,-0.651".
  return corner(to.x, to.y) + " " + corner(base.x + halfWidth * -uy, base.y + halfWidth * ux) +
         " " + corner(base.x - halfWidth * -uy, base.y - halfWidth * ux);
}

std::string arrowPolygon(Point from, Point to, const std::string& colour,
                         const std::string& opacity) {
  const auto points = arrowHead(from, to);
  // An empty string lets callers append the result without checking it.
  if (!points) return {};
  return "    <polygon" + quoted("points", *points) + quoted("fill", colour) +
         quoted("stroke", "none") + quoted("opacity", opacity) + "/>\n";
}

std::string pathData(const ToolMove& move) {
  return "M " + N(move.from.x) + " " + N(move.from.y) + " L " + N(move.to.x) + " " + N(move.to.y);
}

bool isPerforation(const ToolMove& move, std::int64_t kissPressure, std::int64_t perfPressure) {
  // With equal pressures the two kinds cannot be told apart, and every move counts as a kiss cut.
  // So does a move with no known pressure.
  return move.pressure && perfPressure != kissPressure && *move.pressure == perfPressure;
}

std::string legendSample(double x, double y, const std::string& colour, bool dashed) {
  std::string line = "  <line" + quoted("x1", N(x)) + quoted("y1", N(y)) + quoted("x2", N(x + 16)) +
                     quoted("y2", N(y)) + quoted("stroke", colour) + quoted("stroke-width", "0.45");
  if (dashed) line += quoted("stroke-dasharray", "1.8 1.2");
  line += quoted("opacity", "1") + "/>\n";
  return line + arrowPolygon({x, y}, {x + 16, y}, colour, "1");
}

// The content is inserted as it stands, so callers escape it first where it needs that.
std::string text(double x, double y, const std::string& size, const std::string& fill,
                 const std::string& content, const std::string& weight = {}) {
  std::string element = "<text" + quoted("x", N(x)) + quoted("y", N(y)) +
                        quoted("font-family", "Arial, sans-serif") + quoted("font-size", size);
  if (!weight.empty()) element += quoted("font-weight", weight);
  return element + quoted("fill", fill) + ">" + content + "</text>";
}

std::string endCircle(Point at, const std::string& fill) {
  return "  <circle" + quoted("cx", N(at.x)) + quoted("cy", N(at.y)) + quoted("r", "1.15") +
         quoted("fill", fill) + quoted("stroke", "#ffffff") + quoted("stroke-width", "0.35") +
         "/>\n";
}

std::string legendMark(double x, double y, const std::string& fill, const std::string& label) {
  return "  <circle" + quoted("cx", N(x + 1.2)) + quoted("cy", N(y)) + quoted("r", "1.15") +
         quoted("fill", fill) + "/>" + text(x + 5, y + 1, "2.8", "#374151", label) + "\n";
}

}  // namespace

std::vector<ToolMove> parseToolMoves(std::string_view plt, double sheetHeightMM) {
  std::vector<ToolMove> moves;
  // Position and pressure carry over from token to token; both start out unknown, and no move is
  // made until a position is known.
  std::optional<Point> current;
  std::optional<std::int64_t> pressure;
  std::size_t index = 0;
  while (index < plt.size()) {
    while (index < plt.size() && isAsciiSpace(plt[index])) ++index;
    const std::size_t begin = index;
    while (index < plt.size() && !isAsciiSpace(plt[index])) ++index;
    const std::string_view token = plt.substr(begin, index - begin);
    // This also drops the empty token that white space at the end of the stream leaves.
    if (token.size() < 2) continue;
    if (token.starts_with("KP")) {
      // A pressure that does not read as an integer clears the one in force, so later moves do not
      // inherit an outdated value.
      pressure = parseInteger(token.substr(2));
      continue;
    }
    const char letter = token.front();
    if (letter != 'U' && letter != 'u' && letter != 'D' && letter != 'd') continue;
    const auto read = coordinates(token.substr(1));
    if (!read) continue;
    // The axes swap here: the second number runs across the sheet and the first runs up from the
    // bottom edge. "U0,0" is therefore the bottom left corner, at x 0 and y sheetHeightMM.
    const Point point{static_cast<double>(read->second) / kPLTUnitsPerMM,
                      sheetHeightMM - static_cast<double>(read->first) / kPLTUnitsPerMM};
    // A move is dropped only if both axes are nearly unchanged; a purely horizontal or vertical
    // move still counts.
    if (current && !(std::abs(point.x - current->x) < kSamePosition &&
                     std::abs(point.y - current->y) < kSamePosition)) {
      moves.push_back({*current, point, letter == 'D' || letter == 'd', pressure});
    }
    // Updated even when no move was made, so each position is compared with the one directly
    // before it.
    current = point;
  }
  return moves;
}

std::string formatNumber(double value) {
  std::string text = formatFixed(value, 3);
  // Zeros are stripped only behind a decimal point; otherwise a text such as "100" would shrink to
  // "1". "25.000" loses its zeros first and then the point.
  if (text.find('.') != std::string::npos) {
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
  }
  return text;
}

QByteArray makeSVG(const QByteArray& cutSVG, const QByteArray& plt, std::int64_t kissPressure,
                   std::int64_t perfPressure) {
  const CutSVGProbe probe = CutSVGProbe::read(cutSVG);
  const double W = probe.widthMM;
  const double H = probe.heightMM;
  const std::string pltText = QString::fromUtf8(plt).toStdString();
  const std::vector<ToolMove> moves = parseToolMoves(pltText, H);
  // The drawing is wider than the sheet by the legend: 101.6 mm becomes 173.6 mm. The view box
  // repeats the size in millimetres, so one drawing unit is one millimetre.
  const double P = W + kLegendWidthMM;
  const double X = W + 5;

  std::string svg = "<svg" + quoted("xmlns", "http://www.w3.org/2000/svg") +
                    quoted("width", N(P) + "mm") + quoted("height", N(H) + "mm") +
                    quoted("viewBox", "0 0 " + N(P) + " " + N(H)) + ">\n";
  svg += "  <rect" + quoted("x", "0") + quoted("y", "0") + quoted("width", "100%") +
         quoted("height", "100%") + quoted("fill", "#fbfbf8") + "/>\n";
  svg += "  <rect" + quoted("x", "0") + quoted("y", "0") + quoted("width", N(W)) +
         quoted("height", N(H)) + quoted("fill", "#ffffff") + quoted("stroke", "#c9ced6") +
         quoted("stroke-width", "0.25") + "/>\n";

  svg += "  <g" + quoted("id", "travel-moves") + quoted("fill", "none") +
         quoted("stroke", kTravelColour) + quoted("stroke-width", "0.18") +
         quoted("stroke-dasharray", "1.8 1.2") + quoted("stroke-linecap", "round") +
         quoted("opacity", "0.8") + ">\n";
  // Travels are drawn first because SVG paints in document order, which keeps the cuts visible
  // where the two cross.
  for (const ToolMove& move : moves) {
    if (move.cut) continue;
    svg += "    <path" + quoted("d", pathData(move)) + "/>\n";
    svg += arrowPolygon(move.from, move.to, kTravelColour, "0.8");
  }
  svg += "  </g>\n";

  svg += "  <g" + quoted("id", "cut-moves") + quoted("fill", "none") +
         quoted("stroke-linecap", "round") + ">\n";
  for (const ToolMove& move : moves) {
    if (!move.cut) continue;
    const bool perf = isPerforation(move, kissPressure, perfPressure);
    // The colour is set on each path, not on the group, since kiss and perforation moves are mixed
    // in stream order.
    const std::string& colour = perf ? kPerfColour : kKissColour;
    svg += "    <path" + quoted("d", pathData(move)) + quoted("stroke", colour) +
           quoted("stroke-width", perf ? "0.34" : "0.3") + "/>\n";
    svg += arrowPolygon(move.from, move.to, colour, "1");
  }
  svg += "  </g>\n";

  // front and back need at least one move. The start mark sits where the first move begins, which
  // is the stream's first position, and both marks are painted over the lines.
  if (!moves.empty()) {
    svg += endCircle(moves.front().from, "#16a34a");
    svg += endCircle(moves.back().to, "#dc2626");
  }

  svg += "  <line" + quoted("x1", N(W)) + quoted("y1", "0") + quoted("x2", N(W)) +
         quoted("y2", N(H)) + quoted("stroke", "#d6dae1") + quoted("stroke-width", "0.2") + "/>\n";
  svg += "  " + text(X, 8, "4.2", "#111827", "Toolpath debug", "700") + "\n";
  svg += "  " + text(X, 15, "2.8", "#4b5563", "Arrows show printer command direction.") + "\n";
  // Legend rows sit at fixed heights from the top, with each label's baseline 1 mm below its
  // sample to centre it by eye.
  svg += legendSample(X, 25, kKissColour, false);
  svg += "  " +
         text(X + 20, 26, "2.8", "#374151",
              escaped("Kiss cut D moves KP" + std::to_string(kissPressure))) +
         "\n";
  svg += legendSample(X, 34, kPerfColour, false);
  svg += "  " +
         text(X + 20, 35, "2.8", "#374151",
              escaped("Perf cut D moves KP" + std::to_string(perfPressure))) +
         "\n";
  svg += legendSample(X, 43, kTravelColour, true);
  svg += "  " + text(X + 20, 44, "2.8", "#374151", escaped("Travel U moves")) + "\n";
  svg += legendMark(X, 61, "#16a34a", "Start");
  svg += legendMark(X, 69, "#dc2626", "End / park");
  // This line is measured from the bottom edge instead, at 170.8 on a sheet 177.8 mm high.
  svg += "  " + text(X, H - 7, "2.7", "#6b7280", "Sheet: " + N(W) + "mm x " + N(H) + "mm") + "\n";
  svg += "</svg>\n";
  return QByteArray::fromStdString(svg);
}

}  // namespace glimra::DebugToolpathSVG

#include "geometry/gap_bridging.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "geometry/disc_closing.h"
#include "geometry/row_runs.h"

namespace glimra {
namespace {

constexpr double kSpeckFraction = 0.001;

// The first and last set pixel of a line (a row or a column); first > last when empty.
struct Span {
  int first = INT_MAX;
  int last = -1;

  bool isEmpty() const { return first > last; }
};

// Connected regions (8-neighbours) as sets of runs, joined with a union-find over the runs
// of neighbouring rows, which costs per run where a labelling costs per pixel.
class RunRegions {
 public:
  explicit RunRegions(const RowRuns& runs) {
    std::size_t total = 0;
    for (const auto& row : runs) {
      firstIndex_.push_back(total);
      total += row.size();
    }
    parent_.resize(total);
    std::iota(parent_.begin(), parent_.end(), std::size_t{0});
    for (std::size_t y = 1; y < runs.size(); ++y) joinRows(runs[y - 1], runs[y], y);
    area_.assign(total, 0);
    for (std::size_t y = 0; y < runs.size(); ++y) {
      for (std::size_t i = 0; i < runs[y].size(); ++i) {
        area_[root(firstIndex_[y] + i)] += runs[y][i].end - runs[y][i].begin;
      }
    }
  }

  // The area, in pixels, of the region holding the `index`-th run of row `y`.
  std::int64_t regionArea(std::size_t y, std::size_t index) {
    return area_[root(firstIndex_[y] + index)];
  }

  std::int64_t largestArea() const {
    return area_.empty() ? 0 : *std::max_element(area_.begin(), area_.end());
  }

 private:
  std::size_t root(std::size_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }

  void joinRows(const std::vector<Run>& above, const std::vector<Run>& below, std::size_t y) {
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < above.size() && b < below.size()) {
      // Diagonal neighbours touch: runs overlap when widened by one column.
      if (above[a].begin <= below[b].end && below[b].begin <= above[a].end) {
        const std::size_t ra = root(firstIndex_[y - 1] + a);
        const std::size_t rb = root(firstIndex_[y] + b);
        if (ra != rb) parent_[std::max(ra, rb)] = std::min(ra, rb);
      }
      if (above[a].end < below[b].end) {
        ++a;
      } else {
        ++b;
      }
    }
  }

  std::vector<std::size_t> firstIndex_;
  std::vector<std::size_t> parent_;
  std::vector<std::int64_t> area_;
};

RowRuns withoutSmallRegions(RowRuns runs, double fraction) {
  RunRegions regions(runs);
  const double smallest = fraction * static_cast<double>(regions.largestArea());
  for (std::size_t y = 0; y < runs.size(); ++y) {
    std::vector<Run> kept;
    for (std::size_t i = 0; i < runs[y].size(); ++i) {
      if (static_cast<double>(regions.regionArea(y, i)) >= smallest) kept.push_back(runs[y][i]);
    }
    runs[y] = std::move(kept);
  }
  return runs;
}

// Empty lines between the first and the last set line take the joined span of the set
// lines within `reach`; set lines keep their own.
std::vector<Span> bridgedSpans(const std::vector<Span>& lines, int reach) {
  std::vector<Span> result = lines;
  const auto isSet = [](const Span& s) { return !s.isEmpty(); };
  const auto first = std::find_if(lines.begin(), lines.end(), isSet);
  if (first == lines.end()) return result;
  const int begin = static_cast<int>(first - lines.begin());
  const int end =
      static_cast<int>(lines.rend() - std::find_if(lines.rbegin(), lines.rend(), isSet));
  const int count = static_cast<int>(lines.size());
  for (int k = begin; k < end; ++k) {
    if (isSet(lines[static_cast<std::size_t>(k)])) continue;
    Span joined;
    for (int j = std::max(0, k - reach); j <= std::min(count - 1, k + reach); ++j) {
      joined.first = std::min(joined.first, lines[static_cast<std::size_t>(j)].first);
      joined.last = std::max(joined.last, lines[static_cast<std::size_t>(j)].last);
    }
    result[static_cast<std::size_t>(k)] = joined;
  }
  return result;
}

}  // namespace

cv::Mat dropSmallRegions(const cv::Mat& raster, double fraction) {
  return paintRuns(withoutSmallRegions(rowRuns(raster), fraction), raster.size());
}

void bridgeGaps(cv::Mat& raster, double distance) {
  if (raster.cols <= 1 || raster.rows <= 1) return;
  const RowRuns runs = withoutSmallRegions(rowRuns(raster), kSpeckFraction);

  std::vector<Span> rows(runs.size());
  std::vector<Span> columns(static_cast<std::size_t>(raster.cols));
  for (std::size_t y = 0; y < runs.size(); ++y) {
    if (runs[y].empty()) continue;
    rows[y] = {runs[y].front().begin, runs[y].back().end - 1};
    for (const Run& run : runs[y]) {
      for (int x = run.begin; x < run.end; ++x) {
        Span& column = columns[static_cast<std::size_t>(x)];
        column.first = std::min(column.first, static_cast<int>(y));
        column.last = static_cast<int>(y);
      }
    }
  }
  if (std::all_of(rows.begin(), rows.end(), [](const Span& s) { return s.isEmpty(); })) {
    return;
  }

  const int longest = std::max(raster.cols, raster.rows);
  const double rounded = std::round(0.7 * distance);
  const int reach = !(rounded < longest) ? longest : rounded < 3 ? 2 : static_cast<int>(rounded);
  const std::vector<Span> bridgedRows = bridgedSpans(rows, reach);
  const std::vector<Span> bridgedColumns = bridgedSpans(columns, reach);

  // The filled raster's runs, row by row: the row's span joined with the columns whose
  // spans cover the row.
  RowRuns filled(runs.size());
  for (int y = 0; y < raster.rows; ++y) {
    auto& out = filled[static_cast<std::size_t>(y)];
    const Span& span = bridgedRows[static_cast<std::size_t>(y)];
    const auto add = [&](int begin, int end) {
      if (!out.empty() && begin <= out.back().end) {
        out.back().end = std::max(out.back().end, end);
      } else {
        out.push_back({begin, end});
      }
    };
    bool inside = false;
    int begin = 0;
    for (int x = 0; x <= raster.cols; ++x) {
      bool covered = false;
      if (x < raster.cols) {
        const Span& column = bridgedColumns[static_cast<std::size_t>(x)];
        covered = (column.first <= y && y <= column.last) || (span.first <= x && x <= span.last);
      }
      if (covered && !inside) begin = x;
      if (!covered && inside) add(begin, x);
      inside = covered;
    }
  }
  paintRuns(closeRunsWithDisc(filled, raster.cols, std::max(1.0, 0.12 * distance)), raster);
}

}  // namespace glimra

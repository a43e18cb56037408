#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

#include "render/plt_path_data.h"

namespace glimra::PLTEncoder {

// Turns a cut SVG into the cutter's PLT stream: one line of space-separated tokens in
// 1/40 mm, kiss cuts as continuous knife-down moves at the kiss pressure, perforations as
// dashes at the perforation pressure, cuts nearest the sheet's top edge first.
//
// Throws PLTError::parseError for bytes that are not well-formed XML, and
// PLTError::badInput for cuts the cutter cannot take (coordinates out of range, a
// perforation pattern that would never advance, a stream too long to send).
QByteArray encode(const QByteArray& svg, std::int64_t kissPressure, std::int64_t perfPressure,
                  double dashMM, double gapMM);

// One polyline to be cut, with its place in document order.
struct SubPathItem {
  Polyline points;
  bool isPerf = false;
  std::int64_t sourceOrder = 0;
};

// Top-most cut first (smallest y of its points); document order among equals.
bool subPathOrder(const SubPathItem& a, const SubPathItem& b);

// The move tokens of one polyline, on a sheet `sheetHeightMM` high.
std::vector<std::string> kissPathCommands(const Polyline& points, double sheetHeightMM);
std::vector<std::string> perfPathCommands(const Polyline& points, double dashMM, double gapMM,
                                          double sheetHeightMM);

// "a,b": a counts up from the sheet's bottom edge, b across its width, both in 1/40 mm
// rounded half away from zero.
std::string formatPoint(Point point, double sheetHeightMM);

}  // namespace glimra::PLTEncoder

/*
 * Frames a sheet bitmap in white and encodes it as a JPEG within the printer's size limit,
 * encoding anew at each lower quality until the bytes fit.
 */
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

#include "render/print_jpeg.h"

namespace glimra::PrintJobRenderer {
namespace {

// The printer's frame: white around the sheet, more of it above and below.
constexpr int kFrameSide = 8;
// print_jpeg.cpp keeps the same two frame sizes for drawing straight into the frame; change them
// together.
constexpr int kFrameTopBottom = 14;

constexpr double kFirstQuality = 0.92;
constexpr double kQualityStep = 0.05;
// Lies between the last step, 0.47, and the next, 0.42, so rounding errors in the subtraction
// cannot add or drop a try.
constexpr double kLowestQuality = 0.45;

std::optional<QByteArray> encodeJPEG(const QImage& image, double quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&buffer, "jpeg");
  // Rounded because a quality a hair under 0.87 would otherwise truncate to 86.
  writer.setQuality(static_cast<int>(std::lround(quality * 100)));
  if (!writer.write(image)) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<QByteArray> padForPrinter(const QImage& image, int width, int height) {
  if (image.isNull()) return std::nullopt;
  QImage framed(width + 2 * kFrameSide, height + 2 * kFrameTopBottom, QImage::Format_RGB32);
  if (framed.isNull()) return std::nullopt;
  framed.fill(Qt::white);
  {
    // The inner block ends the painter before the bitmap is encoded.
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(kFrameSide, kFrameTopBottom, width, height), image);
  }
  return jpegData(framed);
}

std::optional<QByteArray> jpegData(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  // Repeated subtraction, so the ladder is 0.92, 0.87, ... 0.47: ten tries at most.
  for (double quality = kFirstQuality; quality >= kLowestQuality; quality -= kQualityStep) {
    auto bytes = encodeJPEG(image, quality);
    // Only an oversized result moves on to a lower quality; an encoding failure ends the search.
    if (!bytes) return std::nullopt;
    if (bytes->size() <= kMaxPrintJPEGBytes) return bytes;
  }
  return std::nullopt;
}

}  // namespace glimra::PrintJobRenderer

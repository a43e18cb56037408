#include <QImage>
#include <QRgb>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/auto_tracer.h"

namespace glimra {
namespace {

// A border sample this transparent shows the backdrop, not the image.
constexpr int kTransparentSampleAlpha = 10;
// Colour distance (squared) beyond which a pixel differs from the border colour.
constexpr int kForegroundDistance = 32 * 32;
// Border spread beyond which the edge is no plain background (24 levels, squared).
constexpr int kMaximumBorderSpread = 24 * 24;
constexpr double kTransparentShareForAlpha = 0.02;
constexpr double kMinimumForegroundShare = 0.001;
constexpr double kMaximumColorForegroundShare = 0.92;

// One pixel as premultiplied RGBA bytes: the form the mask is judged in.
struct Rgba {
  int red;
  int green;
  int blue;
  int alpha;
};

Rgba fromPremultiplied(QRgb c) {
  return {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
}

// The pixels of an image of 4 bytes a pixel read in place, so that a large decoded image is
// never copied whole into another layout just to be judged. `Layout` says how one pixel's
// bytes read as premultiplied RGBA; `alpha` reads the alpha alone, all a cut-out needs.
template <QImage::Format Layout>
struct PixelGrid {
  const uchar* bits;
  qsizetype bytesPerLine;
  int width;
  int height;

  const uchar* row(int y) const { return bits + y * bytesPerLine; }
  const uchar* pixel(int x, int y) const { return row(y) + qsizetype{x} * 4; }
  Rgba at(int x, int y) const { return rgba(pixel(x, y)); }

  static QRgb word(const uchar* p) {
    QRgb c;
    std::memcpy(&c, p, sizeof c);
    return c;
  }

  static int alpha(const uchar* p) {
    if constexpr (Layout == QImage::Format_RGB32 || Layout == QImage::Format_RGBX8888) return 255;
    if constexpr (Layout == QImage::Format_ARGB32 ||
                  Layout == QImage::Format_ARGB32_Premultiplied) {
      return qAlpha(word(p));
    }
    return p[3];
  }

  static Rgba rgba(const uchar* p) {
    if constexpr (Layout == QImage::Format_RGB32) return fromPremultiplied(word(p) | 0xff000000u);
    if constexpr (Layout == QImage::Format_ARGB32) return fromPremultiplied(qPremultiply(word(p)));
    if constexpr (Layout == QImage::Format_ARGB32_Premultiplied) return fromPremultiplied(word(p));
    if constexpr (Layout == QImage::Format_RGBX8888) return {p[0], p[1], p[2], 255};
    if constexpr (Layout == QImage::Format_RGBA8888) {
      return fromPremultiplied(qPremultiply(qRgba(p[0], p[1], p[2], p[3])));
    }
    return {p[0], p[1], p[2], p[3]};
  }
};

// Calls `visit` with each border sample: every step-th pixel of the top and bottom rows,
// then of the left and right columns (corners come twice).
template <class Grid, class Visit>
void forEachBorderSample(const Grid& grid, Visit visit) {
  const int width = grid.width;
  const int height = grid.height;
  const int longer = std::max(width, height);
  const int step = longer < 160 ? 1 : longer / 160;
  for (int x = 0; x < width; x += step) {
    visit(grid.at(x, 0));
    visit(grid.at(x, height - 1));
  }
  for (int y = 0; y < height; y += step) {
    visit(grid.at(0, y));
    visit(grid.at(width - 1, y));
  }
}

int alphaCut(float threshold) {
  const float scaled = threshold * 255;
  if (!(scaled > 0)) return 0;
  if (scaled >= 255) return 255;
  return static_cast<int>(scaled);
}

// Transparent corners of a badge or a logo are few pixels overall but a good part of its
// edge: either sign means the image has been cut out and its alpha is the mask. `translucent`
// is how many pixels are under half opaque.
template <class Grid>
bool usesAlpha(const Grid& grid, std::ptrdiff_t translucent) {
  const double count = static_cast<double>(grid.width) * grid.height;
  if (static_cast<double>(translucent) / count > kTransparentShareForAlpha) return true;
  int samples = 0;
  int transparentSamples = 0;
  forEachBorderSample(grid, [&](const Rgba& p) {
    ++samples;
    transparentSamples += p.alpha <= kTransparentSampleAlpha;
  });
  return transparentSamples >= kTransparentShareForAlpha * samples;
}

template <class Grid>
std::optional<BorderColorEstimate> borderColor(const Grid& grid) {
  long long count = 0;
  long long red = 0;
  long long green = 0;
  long long blue = 0;
  forEachBorderSample(grid, [&](const Rgba& p) {
    if (p.alpha <= kTransparentSampleAlpha) return;
    ++count;
    red += p.red;
    green += p.green;
    blue += p.blue;
  });
  if (count == 0) return std::nullopt;
  BorderColorEstimate estimate{static_cast<int>(red / count), static_cast<int>(green / count),
                               static_cast<int>(blue / count), 0};
  long long spread = 0;
  forEachBorderSample(grid, [&](const Rgba& p) {
    if (p.alpha <= kTransparentSampleAlpha) return;
    const int dr = p.red - estimate.red;
    const int dg = p.green - estimate.green;
    const int db = p.blue - estimate.blue;
    spread += dr * dr + dg * dg + db * db;
  });
  estimate.spread = static_cast<int>(spread / count);
  return estimate;
}

// The mask by alpha, which a cut-out is judged by; returns how many pixels are under half
// opaque, which tells whether it is one.
template <class Grid>
std::ptrdiff_t maskByAlpha(const Grid& grid, int cut, QImage& mask, std::ptrdiff_t& foreground) {
  std::ptrdiff_t translucent = 0;
  foreground = 0;
  for (int y = 0; y < grid.height; ++y) {
    const uchar* in = grid.row(y);
    std::uint8_t* out = mask.scanLine(y);
    for (int x = 0; x < grid.width; ++x) {
      const int alpha = Grid::alpha(in + qsizetype{x} * 4);
      translucent += alpha < 128;
      const bool isForeground = alpha > cut;
      out[x] = isForeground ? 255 : 0;
      foreground += isForeground;
    }
  }
  return translucent;
}

// The mask by distance from the border colour, each pixel judged as it would look laid over
// that colour: a transparent pixel's premultiplied bytes are black, which would read as
// foreground on a light ground.
template <class Grid>
std::ptrdiff_t maskByColor(const Grid& grid, const BorderColorEstimate& border, QImage& mask) {
  std::ptrdiff_t foreground = 0;
  for (int y = 0; y < grid.height; ++y) {
    const uchar* in = grid.row(y);
    std::uint8_t* out = mask.scanLine(y);
    for (int x = 0; x < grid.width; ++x) {
      const Rgba p = Grid::rgba(in + qsizetype{x} * 4);
      const int uncovered = 255 - p.alpha;
      const int dr = p.red + (uncovered * border.red) / 255 - border.red;
      const int dg = p.green + (uncovered * border.green) / 255 - border.green;
      const int db = p.blue + (uncovered * border.blue) / 255 - border.blue;
      const bool isForeground = dr * dr + dg * dg + db * db > kForegroundDistance;
      out[x] = isForeground ? 255 : 0;
      foreground += isForeground;
    }
  }
  return foreground;
}

template <class Grid>
std::optional<QImage> foregroundMaskOf(const Grid& grid, bool hasAlpha, float threshold) {
  QImage mask(grid.width, grid.height, QImage::Format_Grayscale8);
  if (mask.isNull()) return std::nullopt;
  // The alpha mask is made while counting the translucent pixels: a cut-out then needs only
  // the one pass. An image without alpha cannot be one.
  std::ptrdiff_t foreground = 0;
  const bool alphaMode =
      hasAlpha && usesAlpha(grid, maskByAlpha(grid, alphaCut(threshold), mask, foreground));
  if (!alphaMode) {
    const auto border = borderColor(grid);
    // No opaque border sample leaves nothing to tell the subject from.
    if (!border || border->spread > kMaximumBorderSpread) return std::nullopt;
    foreground = maskByColor(grid, *border, mask);
  }

  const double share =
      static_cast<double>(foreground) / (static_cast<double>(grid.width) * grid.height);
  if (!(share > kMinimumForegroundShare)) return std::nullopt;
  if (!alphaMode && share > kMaximumColorForegroundShare) return std::nullopt;
  return mask;
}

template <QImage::Format Layout>
std::optional<QImage> foregroundMaskIn(const QImage& image, float threshold) {
  const PixelGrid<Layout> grid{image.constBits(), image.bytesPerLine(), image.width(),
                               image.height()};
  return foregroundMaskOf(grid, image.hasAlphaChannel(), threshold);
}

}  // namespace

std::optional<BorderColorEstimate> AutoTracer::estimateBorderColor(const std::uint8_t* rgba,
                                                                   int width, int height) {
  if (!rgba || width < 1 || height < 1) return std::nullopt;
  return borderColor(
      PixelGrid<QImage::Format_RGBA8888_Premultiplied>{rgba, qsizetype{width} * 4, width, height});
}

std::optional<QImage> AutoTracer::foregroundMask(const QImage& image, float threshold) {
  if (image.width() < 2 || image.height() < 2) return std::nullopt;
  // The layouts images are decoded into are read where they are; any other is converted.
  switch (image.format()) {
    case QImage::Format_RGB32:
      return foregroundMaskIn<QImage::Format_RGB32>(image, threshold);
    case QImage::Format_ARGB32:
      return foregroundMaskIn<QImage::Format_ARGB32>(image, threshold);
    case QImage::Format_ARGB32_Premultiplied:
      return foregroundMaskIn<QImage::Format_ARGB32_Premultiplied>(image, threshold);
    case QImage::Format_RGBX8888:
      return foregroundMaskIn<QImage::Format_RGBX8888>(image, threshold);
    case QImage::Format_RGBA8888:
      return foregroundMaskIn<QImage::Format_RGBA8888>(image, threshold);
    case QImage::Format_RGBA8888_Premultiplied:
      return foregroundMaskIn<QImage::Format_RGBA8888_Premultiplied>(image, threshold);
    default: {
      const QImage converted = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
      if (converted.isNull()) return std::nullopt;
      return foregroundMaskIn<QImage::Format_RGBA8888_Premultiplied>(converted, threshold);
    }
  }
}

}  // namespace glimra

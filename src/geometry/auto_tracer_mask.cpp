#include <algorithm>
#include <cmath>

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

// Calls `visit` with a pointer to each border sample: every step-th pixel of the top and
// bottom rows, then of the left and right columns (corners come twice).
template <class Visit>
void forEachBorderSample(const std::uint8_t* rgba, int width, int height, Visit visit) {
  const int longer = std::max(width, height);
  const int step = longer < 160 ? 1 : longer / 160;
  const auto pixel = [&](int x, int y) {
    return rgba + (static_cast<std::ptrdiff_t>(y) * width + x) * 4;
  };
  for (int x = 0; x < width; x += step) {
    visit(pixel(x, 0));
    visit(pixel(x, height - 1));
  }
  for (int y = 0; y < height; y += step) {
    visit(pixel(0, y));
    visit(pixel(width - 1, y));
  }
}

int alphaCut(float threshold) {
  const float scaled = threshold * 255;
  if (!(scaled > 0)) return 0;
  if (scaled >= 255) return 255;
  return static_cast<int>(scaled);
}

// Transparent corners of a badge or a logo are few pixels overall but a good part of its
// edge: either sign means the image has been cut out and its alpha is the mask.
bool usesAlpha(const std::uint8_t* rgba, int width, int height) {
  const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(width) * height;
  std::ptrdiff_t translucent = 0;
  for (std::ptrdiff_t i = 0; i < count; ++i) translucent += rgba[i * 4 + 3] < 128;
  if (static_cast<double>(translucent) / static_cast<double>(count) > kTransparentShareForAlpha) {
    return true;
  }
  int samples = 0;
  int transparentSamples = 0;
  forEachBorderSample(rgba, width, height, [&](const std::uint8_t* p) {
    ++samples;
    transparentSamples += p[3] <= kTransparentSampleAlpha;
  });
  return transparentSamples >= kTransparentShareForAlpha * samples;
}

}  // namespace

std::optional<BorderColorEstimate> AutoTracer::estimateBorderColor(const std::uint8_t* rgba,
                                                                   int width, int height) {
  if (!rgba || width < 1 || height < 1) return std::nullopt;
  long long count = 0;
  long long red = 0;
  long long green = 0;
  long long blue = 0;
  forEachBorderSample(rgba, width, height, [&](const std::uint8_t* p) {
    if (p[3] <= kTransparentSampleAlpha) return;
    ++count;
    red += p[0];
    green += p[1];
    blue += p[2];
  });
  if (count == 0) return std::nullopt;
  BorderColorEstimate estimate{static_cast<int>(red / count), static_cast<int>(green / count),
                               static_cast<int>(blue / count), 0};
  long long spread = 0;
  forEachBorderSample(rgba, width, height, [&](const std::uint8_t* p) {
    if (p[3] <= kTransparentSampleAlpha) return;
    const int dr = p[0] - estimate.red;
    const int dg = p[1] - estimate.green;
    const int db = p[2] - estimate.blue;
    spread += dr * dr + dg * dg + db * db;
  });
  estimate.spread = static_cast<int>(spread / count);
  return estimate;
}

std::optional<QImage> AutoTracer::foregroundMask(const QImage& image, float threshold) {
  const int width = image.width();
  const int height = image.height();
  if (width < 2 || height < 2) return std::nullopt;
  // Rows of the converted image are width x 4 bytes with no padding, so it can be walked
  // as one array.
  const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  QImage mask(width, height, QImage::Format_Grayscale8);
  if (pixels.isNull() || mask.isNull()) return std::nullopt;
  const std::uint8_t* rgba = pixels.constBits();

  const bool alphaMode = usesAlpha(rgba, width, height);
  std::optional<BorderColorEstimate> border;
  if (!alphaMode) {
    border = estimateBorderColor(rgba, width, height);
    if (border && border->spread > kMaximumBorderSpread) return std::nullopt;
  }

  const int cut = alphaCut(threshold);
  std::ptrdiff_t foreground = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba + static_cast<std::ptrdiff_t>(y) * width * 4;
    std::uint8_t* out = mask.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = row + x * 4;
      bool isForeground = false;
      if (alphaMode) {
        isForeground = p[3] > cut;
      } else if (border) {
        // Judged as the pixel would look laid over the border colour: a transparent pixel's
        // premultiplied bytes are black, which would read as foreground on a light ground.
        const int uncovered = 255 - p[3];
        const int dr = p[0] + (uncovered * border->red) / 255 - border->red;
        const int dg = p[1] + (uncovered * border->green) / 255 - border->green;
        const int db = p[2] + (uncovered * border->blue) / 255 - border->blue;
        isForeground = dr * dr + dg * dg + db * db > kForegroundDistance;
      }
      out[x] = isForeground ? 255 : 0;
      foreground += isForeground;
    }
  }

  const double share = static_cast<double>(foreground) / (static_cast<double>(width) * height);
  if (!(share > kMinimumForegroundShare)) return std::nullopt;
  if (!alphaMode && share > kMaximumColorForegroundShare) return std::nullopt;
  return mask;
}

}  // namespace glimra

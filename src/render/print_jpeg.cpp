#include "render/print_jpeg.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/placement_cut_resolver.h"
#include "model/sheet_units.h"
#include "render/artwork_fill.h"
#include "render/drawable_image.h"
#include "render/print_limits.h"
#include "render/render_resources.h"

namespace glimra::PrintJobRenderer {
namespace {

constexpr double kDotsPerInch = 300;
constexpr double kPixelsPerSheetPoint = kDotsPerInch / kSheetPointsPerInch;
constexpr double kPixelsPerMM = kDotsPerInch / kMMPerInch;
constexpr int kFrameSide = 8;
constexpr int kFrameTopBottom = 14;
constexpr double kBackgroundImageOpacity = 0.85;

double degrees(double radians) {
  return radians * 180 / std::numbers::pi;
}

bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// "#RRGGBB": whatever the first character is, the rest read as one hexadecimal number.
// Shorter texts and texts that are not hexadecimal after the first character give nothing.
std::optional<QColor> backgroundColour(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view whole = *text;
  const auto characters =
      std::count_if(whole.begin(), whole.end(), [](char c) { return !isContinuationByte(c); });
  if (characters < 7) return std::nullopt;
  std::size_t start = 1;
  while (start < whole.size() && isContinuationByte(whole[start])) ++start;
  std::string_view digits = whole.substr(start);
  if (digits.front() == '+') digits.remove_prefix(1);
  std::uint64_t value = 0;
  const char* const end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
  if (digits.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return QColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>(value & 0xFF));
}

// Draws into a sheet bitmap whose top-left corner is the painter's origin, y down.
class SheetPainter {
 public:
  SheetPainter(QPainter& painter, QSize sheet, bool canCut)
      : painter_(painter), sheet_(sheet), canCut_(canCut) {}

  void fill(const QColor& colour) { painter_.fillRect(QRect(QPoint(0, 0), sheet_), colour); }

  // Covers the sheet, centred, faded so stickers stand out on it.
  void drawBackground(const DrawableImage& image) {
    const QSizeF size = backgroundSize(image.size);
    const QRectF target(
        QPointF((sheet_.width() - size.width()) / 2, (sheet_.height() - size.height()) / 2), size);
    painter_.save();
    painter_.setOpacity(kBackgroundImageOpacity);
    painter_.drawImage(target, image.pixels);
    painter_.restore();
  }

  QSizeF backgroundSize(QSizeF image) const { return coverSize(image, QSizeF(sheet_)); }

  // The image's size on the sheet: filling the placement's box, times its own scale.
  static QSizeF stickerImageSize(const Placement& placement, const Sticker& sticker, QSizeF image) {
    return artworkFillSize(sticker, image, boxSize(placement)) * placement.rasterScale;
  }

  void drawPlacement(const Placement& placement, const Sticker& sticker,
                     const DrawableImage& image) {
    const QSizeF box = boxSize(placement);
    const double w = box.width();
    const double h = box.height();
    const Size sizeMM = placement.sizeMM();

    const bool clips = canCut_ && sticker.cropRasterToCutLine && sticker.hasCustomCutPath();
    const QPainterPath clip =
        clips ? placedPixelPath(sticker.rasterClipPaths(sizeMM), w, h) : QPainterPath();

    const QSizeF drawn = stickerImageSize(placement, sticker, image.size);
    const QRectF target(QPointF(placement.rasterOffsetX * w - drawn.width() / 2,
                                placement.rasterOffsetY * h - drawn.height() / 2),
                        drawn);

    // Copies lie exactly on top of each other, as the printer prints them.
    const std::int64_t copies = std::max<std::int64_t>(1, placement.quantity);
    for (std::int64_t copy = 0; copy < copies; ++copy) {
      painter_.save();
      moveToCentre(placement);
      if (clips) painter_.setClipPath(clip, Qt::IntersectClip);
      painter_.drawImage(target, image.pixels);
      painter_.restore();
    }

    if (canCut_ && placement.peelTab && placement.peelTab->enabled) {
      if (const auto tab = PlacementCutResolver::resolvedPeelTab(placement, sticker)) {
        drawPeelGlyph(placement, *tab, w, h);
      }
    }
  }

 private:
  static QSizeF boxSize(const Placement& placement) {
    return QSizeF(placement.size.width, placement.size.height) * kPixelsPerSheetPoint;
  }

  void moveToCentre(const Placement& placement) {
    painter_.translate(placement.position.x * kPixelsPerSheetPoint,
                       placement.position.y * kPixelsPerSheetPoint);
    // Positive angles turn clockwise on the sheet, as the painter's do with y down.
    painter_.rotate(degrees(placement.rotation));
  }

  void drawPeelGlyph(const Placement& placement, const ResolvedPeelTab& tab, double w, double h) {
    const double tabPixels = std::max(
        4.0, std::min(tab.contentBoxSizeMM.width, tab.contentBoxSizeMM.height) * kPixelsPerMM);
    const double glyphHeight = std::floor(1.5 * tabPixels);
    const double glyphWidth = 0.7775 * glyphHeight;
    const QImage glyph = rasterizedGlyph(glyphWidth, glyphHeight);
    if (glyph.isNull()) return;
    painter_.save();
    moveToCentre(placement);
    painter_.translate((tab.contentCenterNormalized.x - 0.5) * w,
                       (tab.contentCenterNormalized.y - 0.5) * h);
    // The glyph's foot faces the tab's outer edge, its head the sticker it peels from.
    painter_.rotate(-degrees(std::numbers::pi / 2 - tab.outwardAngle));
    painter_.drawImage(QRectF(-glyphWidth / 2, -glyphHeight / 2, glyphWidth, glyphHeight), glyph);
    painter_.restore();
  }

  // The glyph drawn at the given size into a bitmap of whole pixels (what does not fit is
  // cut off); null when the glyph is missing or the bitmap would be empty.
  QImage rasterizedGlyph(double width, double height) {
    if (!glyphRenderer_) {
      glyphRenderer_ = std::make_unique<QSvgRenderer>(RenderResources::peelGlyphPath());
    }
    if (!glyphRenderer_->isValid()) return {};
    QImage bitmap(static_cast<int>(width), static_cast<int>(height),
                  QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) return {};
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    glyphRenderer_->render(&painter, QRectF(0, 0, width, height));
    return bitmap;
  }

  QPainter& painter_;
  QSize sheet_;
  bool canCut_;
  std::unique_ptr<QSvgRenderer> glyphRenderer_;  // read on the first glyph of the call
};

struct StickerToDraw {
  const Placement* placement;
  const Sticker* sticker;
};

// Decoding sticker photos is most of the work. Photos that decode straight at their drawn
// size (JPEG) are read a batch at a time on all cores; every other image is read in full,
// one at a time, so that no more than one full-size image is ever in memory.
std::size_t parallelLoads() {
  return static_cast<std::size_t>(std::clamp(QThread::idealThreadCount(), 1, 16));
}

QString imagePath(const StickerToDraw& item) {
  return QString::fromStdString(*item.sticker->fileURL);
}

std::function<QSizeF(QSizeF)> drawnSize(const StickerToDraw& item) {
  return [placement = item.placement, sticker = item.sticker](QSizeF size) {
    return SheetPainter::stickerImageSize(*placement, *sticker, size);
  };
}

std::optional<DrawableImage> decodeShrunkStickerImage(const StickerToDraw& item) {
  return decodeShrunkJPEG(imagePath(item), drawnSize(item));
}

QPointF placedPixel(Point normalized, double width, double height) {
  return {normalized.x * width - width / 2, normalized.y * height - height / 2};
}

// Halves away from zero; at least one pixel, also for a side that is not a number.
int roundedPixels(double inches) {
  const double pixels = std::round(std::min(inches, kMaxSheetSideInches) * kDotsPerInch);
  return pixels >= 1 ? static_cast<int>(pixels) : 1;
}

}  // namespace

QSize sheetPixelSize(const SheetSettings& settings) {
  switch (settings.mediaType) {
    case MediaType::printAndCut:
      return {1200, 2100};
    case MediaType::printOnly:
      return {1200, 1800};
    case MediaType::custom:
      break;
  }
  return {roundedPixels(settings.customWidthInches), roundedPixels(settings.customHeightInches)};
}

QPainterPath placedPixelPath(const std::vector<CutPath>& paths, double width, double height) {
  QPainterPath result;
  result.setFillRule(Qt::WindingFill);
  const auto place = [&](Point p) { return placedPixel(p, width, height); };
  for (const CutPath& path : paths) {
    for (const Subpath& subpath : path.subpaths) {
      const auto& nodes = subpath.nodes;
      if (nodes.size() < 2) continue;
      result.moveTo(place(nodes[0].point));
      const std::size_t segments = subpath.isClosed ? nodes.size() : nodes.size() - 1;
      for (std::size_t i = 0; i < segments; ++i) {
        const CutNode& current = nodes[i];
        const CutNode& next = nodes[(i + 1) % nodes.size()];
        result.cubicTo(place(current.outHandle.value_or(current.point)),
                       place(next.inHandle.value_or(next.point)), place(next.point));
      }
      if (subpath.isClosed) result.closeSubpath();
    }
  }
  return result;
}

std::optional<QByteArray> renderSheetJPEG(const std::vector<Placement>& placements,
                                          const StickerLookup& lookup,
                                          const SheetSettings& settings,
                                          const std::optional<std::string>& backgroundImagePath,
                                          const std::optional<std::string>& backgroundColor) {
  if (printLimitsProblem(placements, settings)) return std::nullopt;
  const QSize sheet = sheetPixelSize(settings);
  // The sheet is drawn straight into the printer's frame: the same pixels as drawing it
  // alone and framing it (padForPrinter), without a second bitmap of the whole sheet.
  QImage framed(sheet.width() + 2 * kFrameSide, sheet.height() + 2 * kFrameTopBottom,
                QImage::Format_RGB32);
  if (framed.isNull()) return std::nullopt;
  framed.fill(Qt::white);
  {
    QPainter painter(&framed);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(kFrameSide, kFrameTopBottom);
    painter.setClipRect(QRect(QPoint(0, 0), sheet));
    SheetPainter sheetPainter(painter, sheet, settings.supportsCut());

    if (const auto colour = backgroundColour(backgroundColor)) {
      sheetPainter.fill(*colour);
    } else if (backgroundImagePath) {
      const auto image =
          loadImageForDrawing(QString::fromStdString(*backgroundImagePath),
                              [&](QSizeF size) { return sheetPainter.backgroundSize(size); });
      if (image) sheetPainter.drawBackground(*image);
    }

    // Stickers are looked up here, on the caller's thread; only reading their files runs on
    // the loaders.
    std::vector<StickerToDraw> stickers;
    for (const Placement& placement : placements) {
      const Sticker* const sticker = lookup(placement.stickerID);
      if (sticker != nullptr && sticker->fileURL) stickers.push_back({&placement, sticker});
    }
    const std::size_t batchSize = parallelLoads();
    QThreadPool loaders;
    loaders.setMaxThreadCount(static_cast<int>(batchSize));
    for (std::size_t first = 0; first < stickers.size(); first += batchSize) {
      const std::size_t end = std::min(stickers.size(), first + batchSize);
      const std::vector<StickerToDraw> batch(stickers.begin() + static_cast<std::ptrdiff_t>(first),
                                             stickers.begin() + static_cast<std::ptrdiff_t>(end));
      auto images = QtConcurrent::blockingMapped<std::vector<std::optional<DrawableImage>>>(
          &loaders, batch, decodeShrunkStickerImage);
      for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!images[i]) images[i] = loadImageForDrawing(imagePath(batch[i]), drawnSize(batch[i]));
        if (images[i])
          sheetPainter.drawPlacement(*batch[i].placement, *batch[i].sticker, *images[i]);
        images[i].reset();
      }
    }
  }
  return jpegData(framed);
}

std::optional<QByteArray> renderSheetJPEG(const std::vector<Placement>& placements,
                                          const std::unordered_map<Uuid, Sticker>& stickers,
                                          const SheetSettings& settings,
                                          const std::optional<std::string>& backgroundImagePath,
                                          const std::optional<std::string>& backgroundColor) {
  return renderSheetJPEG(placements, stickerLookup(stickers), settings, backgroundImagePath,
                         backgroundColor);
}

}  // namespace glimra::PrintJobRenderer

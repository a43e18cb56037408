/*
 * Recognises HEIF data and gets the size or the pixels of its primary image through libheif.
 * pixelSize() and decode() follow the same path of type check, context and primary handle, and
 * return an empty result as soon as a step fails. The owning pointers are declared in that order,
 * so the handle is released before its context.
 */
#include "model/heif_image.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace glimra::HeifImage {
namespace {

using Context = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using Handle = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
using Image = std::unique_ptr<heif_image, decltype(&heif_image_release)>;

// The context reads `bytes` where they lie: they must outlive it.
Context openContext(const QByteArray& bytes) {
  Context context(heif_context_alloc(), &heif_context_free);
  if (!context) return context;
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                 static_cast<std::size_t>(bytes.size()), nullptr)
          .code != heif_error_Ok) {
    // Callers then have to test only for null, whether allocation or reading failed.
    context.reset();
  }
  return context;
}

Handle primaryHandle(heif_context* context) {
  heif_image_handle* raw = nullptr;
  // Cleared on failure so that the returned handle is empty and its deleter does not run.
  if (heif_context_get_primary_image_handle(context, &raw).code != heif_error_Ok) raw = nullptr;
  return Handle(raw, &heif_image_handle_release);
}

}  // namespace

bool isHeif(const QByteArray& bytes) {
  // The type is told from the start of the file, and the cap also keeps the size within an int.
  const int head = static_cast<int>(std::min<qsizetype>(bytes.size(), 64));
  return heif_check_filetype(reinterpret_cast<const std::uint8_t*>(bytes.constData()), head) ==
         heif_filetype_yes_supported;
}

std::optional<Size> pixelSize(const QByteArray& bytes) {
  if (!isHeif(bytes)) return std::nullopt;
  const Context context = openContext(bytes);
  if (!context) return std::nullopt;
  const Handle handle = primaryHandle(context.get());
  if (!handle) return std::nullopt;
  // This is the stored size, before any rotation: a 4000 by 3000 image with a quarter turn gives
  // 4000 by 3000 here but 3000 by 4000 from decode().
  return Size{static_cast<double>(heif_image_handle_get_ispe_width(handle.get())),
              static_cast<double>(heif_image_handle_get_ispe_height(handle.get()))};
}

QImage decode(const QByteArray& bytes, qint64 maximumPixels) {
  if (!isHeif(bytes)) return {};
  const Context context = openContext(bytes);
  if (!context) return {};
  const Handle handle = primaryHandle(context.get());
  if (!handle) return {};
  const qint64 storedWidth = heif_image_handle_get_ispe_width(handle.get());
  const qint64 storedHeight = heif_image_handle_get_ispe_height(handle.get());
  // Checked before decoding, so an oversized image is refused without the cost of its pixels. The
  // product needs 64 bits: 50000 by 50000 is 2,500,000,000, beyond a 32-bit int.
  if (storedWidth < 1 || storedHeight < 1 || storedWidth * storedHeight > maximumPixels) return {};

  heif_image* raw = nullptr;
  if (heif_decode_image(handle.get(), &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                        nullptr)
          .code != heif_error_Ok) {
    return {};
  }
  const Image decoded(raw, &heif_image_release);
  const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
  // Transformations (rotation, cropping) can change the size; cap what was decoded too.
  if (width < 1 || height < 1 || qint64{width} * height > maximumPixels) return {};
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  // RGBA takes four bytes a pixel, so a shorter row would make the copy below read past its end.
  if (!plane || stride < width * 4) return {};

  QImage image(width, height, QImage::Format_RGBA8888);
  if (image.isNull()) return {};
  // Copied row by row because the source rows may be padded to a different stride. The result owns
  // its pixels and outlives `decoded`.
  for (int y = 0; y < height; ++y) {
    std::memcpy(image.scanLine(y), plane + static_cast<std::ptrdiff_t>(y) * stride,
                static_cast<std::size_t>(width) * 4);
  }
  return image;
}

}  // namespace glimra::HeifImage

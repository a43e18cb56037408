/*
 * Checks that AutoTracer::loadImage gives back a HEIC picture with its size, colour and opacity.
 * The file is made on the spot: writeHeic encodes a plain QImage through libheif into a temporary
 * folder, and the test loads it again. When writeHeic returns false the test is skipped, not
 * failed.
 */
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "geometry/auto_tracer.h"

namespace glimra {
namespace {

// Writes `image` as a HEIC file with libheif's HEVC encoder; false when none is built in.
bool writeHeic(const QImage& source, const QString& path) {
  if (!heif_have_encoder_for_format(heif_compression_HEVC)) return false;
  // Three bytes a pixel in the order red, green, blue, as libheif's interleaved RGB plane wants
  // them, so whole rows can be copied; alpha is dropped.
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                      &heif_context_free);
  heif_encoder* rawEncoder = nullptr;
  if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code !=
      heif_error_Ok) {
    return false;
  }
  // libheif hands out a raw pointer; owned from here, the encoder is released on each return
  // below.
  std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(rawEncoder,
                                                                         &heif_encoder_release);
  heif_encoder_set_lossy_quality(encoder.get(), 95);
  heif_image* rawImage = nullptr;
  if (heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
                        heif_chroma_interleaved_RGB, &rawImage)
          .code != heif_error_Ok) {
    return false;
  }
  std::unique_ptr<heif_image, decltype(&heif_image_release)> heif(rawImage, &heif_image_release);
  heif_image_add_plane(heif.get(), heif_channel_interleaved, image.width(), image.height(), 8);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(heif.get(), heif_channel_interleaved, &stride);
  for (int y = 0; y < image.height(); ++y) {
    // Either side may pad its rows: 64 pixels take 192 bytes, but the stride may be larger, so
    // each row is copied from its own start.
    std::memcpy(plane + y * stride, image.constScanLine(y),
                static_cast<std::size_t>(image.width()) * 3);
  }
  if (heif_context_encode_image(context.get(), heif.get(), encoder.get(), nullptr, nullptr).code !=
      heif_error_Ok) {
    return false;
  }
  const QByteArray name = QFile::encodeName(path);
  return heif_context_write_to_file(context.get(), name.constData()).code == heif_error_Ok;
}

TEST(AutoTracerLoad, ReadsHeicThroughLibheif) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(QColor(200, 40, 40));
  const QString path = folder.filePath("photo.heic");
  if (!writeHeic(picture, path)) GTEST_SKIP() << "libheif has no HEVC encoder here";

  const auto loaded = AutoTracer::loadImage(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->size(), QSize(64, 48));
  const QColor centre = loaded->pixelColor(32, 24);
  // The encoding is lossy even at quality 95, so colours get 8 levels of play; alpha was never
  // stored and must be fully opaque.
  EXPECT_NEAR(centre.red(), 200, 8);
  EXPECT_NEAR(centre.green(), 40, 8);
  EXPECT_EQ(centre.alpha(), 255);
}

}  // namespace
}  // namespace glimra

/*
 * Checks a sticker's answers about its cut layers and about the size of its image. The layer tests
 * build paths in memory in unit coordinates, where 0 to 1 spans the sticker, and tell layers apart
 * by their random IDs. The image tests first write a file into a temporary directory, point a
 * sticker at it, then ask for its pixel size or its placement size on a sheet. The HEIC test
 * depends on an encoder in libheif and skips itself without one.
 */
#include "model/sticker.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

namespace glimra {
namespace {

StickerCutLayer layer(CutPath path, bool perfCut, bool visible = true) {
  StickerCutLayer l;
  l.id = Uuid::random();
  l.path = std::move(path);
  l.perfCut = perfCut;
  l.visible = visible;
  l.cutMarginMM = 0;
  return l;
}

CutPath box(double x0, double y0, double x1, double y1) {
  return CutPath{{Subpath::fromPoints({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true)}};
}

// Two separate outlines whose joint bounds are still the whole unit square, so a layer with them
// is large by area yet has no single outline.
CutPath twoBoxes() {
  CutPath path = box(0, 0, 0.4, 1);
  path.subpaths.push_back(box(0.6, 0, 1, 1).subpaths[0]);
  return path;
}

TEST(StickerLayers, PeelTabLayerIsAVisibleSingleOutlinePerforation) {
  Sticker sticker;
  sticker.cutLayers = {layer(box(0, 0, 1, 1), false), layer(twoBoxes(), true),
                       layer(box(0.1, 0.1, 0.9, 0.9), true), layer(box(0, 0, 0.8, 0.8), true),
                       layer(box(0, 0, 1, 1), true, false)};
  const auto& l = sticker.cutLayers;
  // Two candidates of equal box area (0.64): the first wins.
  EXPECT_EQ(sticker.peelTabLayerID(std::nullopt), l[2].id);
  EXPECT_EQ(sticker.peelTabLayerID(l[3].id), l[3].id);
  // Layer 0 is not a perforation, layer 1 has two outlines and layer 4 is hidden. Asking for one
  // of them gives nothing rather than the default, layer 2.
  for (const std::size_t refused : {0, 1, 4}) {
    EXPECT_FALSE(sticker.peelTabLayerID(l[refused].id)) << refused;
  }
  EXPECT_FALSE(sticker.peelTabLayerID(Uuid::random()));
  // The outermost perforation may have several outlines: the two boxes together span 1 x 1, which
  // beats 0.64, and layer 4 of the same extent is hidden.
  EXPECT_EQ(sticker.outermostPerfCutLayerID(), l[1].id);

  Sticker onlyTwoOutlines;
  onlyTwoOutlines.cutLayers = {layer(twoBoxes(), true)};
  EXPECT_FALSE(onlyTwoOutlines.peelTabLayerID(std::nullopt));
  EXPECT_EQ(onlyTwoOutlines.outermostPerfCutLayerID(), onlyTwoOutlines.cutLayers[0].id);

  // A merged outline counts as the layer's outline.
  onlyTwoOutlines.cutLayers[0].mergeSingleOutline = true;
  onlyTwoOutlines.cutLayers[0].mergedOutlinePath = box(0, 0, 1, 1);
  EXPECT_EQ(onlyTwoOutlines.peelTabLayerID(std::nullopt), onlyTwoOutlines.cutLayers[0].id);
}

TEST(StickerLayers, WithoutVisibleLayersNothingIsFound) {
  Sticker sticker;
  sticker.cutLayers = {layer(box(0.2, 0.2, 0.8, 0.8), true, false)};
  EXPECT_TRUE(sticker.visibleCutLayers().empty());
  EXPECT_TRUE(sticker.resolvedVisibleLayerPaths({50, 50}).empty());
  EXPECT_FALSE(sticker.hasCustomCutPath());
  EXPECT_EQ(sticker.visibleSubpathCount(), 0u);
  EXPECT_FALSE(sticker.firstVisibleLayerIsUnitRectangle());
  EXPECT_FALSE(sticker.peelTabLayerID(std::nullopt));
}

TEST(StickerLayers, CustomPathTestsReadStoredPaths) {
  Sticker sticker;
  sticker.cutLayers = {layer(CutPath::unitRectangle(), false)};
  sticker.cutLayers[0].mergeSingleOutline = true;
  // The merged outline is no unit rectangle, so both checks below would turn round if they read it
  // in place of the stored path.
  sticker.cutLayers[0].mergedOutlinePath = box(0.2, 0.2, 0.8, 0.8);
  EXPECT_FALSE(sticker.hasCustomCutPath());
  EXPECT_TRUE(sticker.firstVisibleLayerIsUnitRectangle());
  sticker.cutLayers.push_back(
      layer(CutPath{{Subpath::fromPoints({{1, 0}, {1, 1}, {0, 1}, {0, 0}}, true)}}, false));
  EXPECT_TRUE(sticker.hasCustomCutPath());
  sticker.cutLayers.push_back(layer(twoBoxes(), false));
  // One, one and two stored subpaths over the three visible layers.
  EXPECT_EQ(sticker.visibleSubpathCount(), 4u);
}

TEST(StickerLayers, RasterClipsGrowTheResolvedOutlineByAMillimetre) {
  Sticker sticker;
  sticker.cutLayers = {layer(box(0.2, 0.3, 0.6, 0.7), false)};
  sticker.cutLayers[0].cutMarginMM = 1;
  sticker.cutLayers[0].mergeSingleOutline = true;
  sticker.cutLayers[0].mergedOutlinePath = box(0, 0, 1, 1);
  // On a 10 mm sticker the merged outline is 10 mm wide; the layer's margin of 1 mm on both sides
  // makes it 12, and the clip's further millimetre 14. The stored path, 4 mm wide, would have
  // ended at 8.
  const auto clips = sticker.rasterClipPaths({10, 10});
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_NEAR(clips[0].bounds({10, 10}).width, 14, 1e-9);
}

class StickerImage : public ::testing::Test {
 protected:
  std::string writeImage(const char* name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path.toStdString();
  }

  // A drawing of 13 x 9 mm, which Qt states as 46 x 31 pixels.
  std::string writeSmallDrawing() {
    // Destroying the QFile on return closes it, so the drawing is on disk before a sticker reads
    // it.
    QFile drawing(dir_.filePath("small.svg"));
    EXPECT_TRUE(drawing.open(QIODevice::WriteOnly));
    drawing.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="13mm" height="9mm"/>)");
    return drawing.fileName().toStdString();
  }

  Sticker withFile(std::string path) {
    Sticker sticker;
    sticker.fileURL = std::move(path);
    return sticker;
  }

  QTemporaryDir dir_;
};

TEST_F(StickerImage, PixelSizeComesFromTheHeader) {
  for (const char* name : {"a.png", "a.jpg", "a.bmp", "a.webp", "a.tiff"}) {
    EXPECT_EQ(withFile(writeImage(name, 30, 60)).imagePixelSize(), (Size{30, 60})) << name;
  }
  EXPECT_FALSE(Sticker{}.imagePixelSize());
  EXPECT_FALSE(withFile(dir_.filePath("missing.png").toStdString()).imagePixelSize());
  QFile junk(dir_.filePath("junk.png"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an image at all");
  // Without closing, the text could still sit in the buffer, and the check would then run on an
  // empty file.
  junk.close();
  EXPECT_FALSE(withFile(junk.fileName().toStdString()).imagePixelSize());

  // Only a file's beginning is read for its size, and all of it where the size lies further
  // on: a JPEG whose frame header follows 320 KiB of metadata.
  QByteArray jpeg;
  QBuffer encoded(&jpeg);
  ASSERT_TRUE(encoded.open(QIODevice::WriteOnly));
  ASSERT_TRUE(QImage(30, 60, QImage::Format_RGB32).save(&encoded, "jpeg"));
  QByteArray metadata;
  // The segment length of 65535 counts its own two bytes, which leaves 65533 for the payload. Five
  // segments of 65537 bytes, marker included, come to 327685 bytes, just over 320 KiB.
  for (int segment = 0; segment < 5; ++segment) {
    metadata += QByteArray("\xFF\xE2\xFF\xFF", 4) + QByteArray(65533, 'm');
  }
  QFile late(dir_.filePath("late.jpg"));
  ASSERT_TRUE(late.open(QIODevice::WriteOnly));
  // The first two bytes are the marker that must open a JPEG, so the metadata goes in right behind
  // them.
  late.write(jpeg.left(2) + metadata + jpeg.mid(2));
  late.close();
  EXPECT_EQ(withFile(late.fileName().toStdString()).imagePixelSize(), (Size{30, 60}));

  // A drawing keeps its own proportion.
  const auto drawn = withFile(writeSmallDrawing()).imagePixelSize();
  ASSERT_TRUE(drawn);
  // 13:9 is about 1.444, while the whole pixels Qt states, 46 x 31, would give about 1.484.
  EXPECT_DOUBLE_EQ(drawn->width / drawn->height, 13.0 / 9);
}

TEST_F(StickerImage, InitialPlacementSize) {
  const Size sheet{384, 672};
  const Sticker large = withFile(writeImage("large.png", 3000, 1500));
  // At 300 pixels and 96 points an inch, 3000 x 1500 pixels make 960 x 480 points. With true that
  // may exceed the sheet; with false it is scaled by 384 / 960 to the sheet's width.
  EXPECT_EQ(large.initialPlacementSize(sheet, true, 300), (Size{960, 480}));
  EXPECT_EQ(large.initialPlacementSize(sheet, false, 300), (Size{384, 192}));
  // 9.6 x 19.2 points, lifted to 20 on the shorter side.
  EXPECT_EQ(withFile(writeImage("small.png", 30, 60)).initialPlacementSize(sheet, false, 300),
            (Size{20, 40}));
  EXPECT_EQ(withFile(writeImage("odd.png", 1001, 1000)).initialPlacementSize(sheet, false, 300),
            (Size{320, 320}));  // 320.32 rounds down
  // A small drawing, lifted to 20 points, in its own proportion rather than in whole points.
  const Size drawn = withFile(writeSmallDrawing()).initialPlacementSize(sheet, false, 300);
  EXPECT_DOUBLE_EQ(drawn.height, 20);
  EXPECT_DOUBLE_EQ(drawn.width / drawn.height, 13.0 / 9);

  Sticker preferred;
  preferred.preferredPlacementSize = Size{200, 100};
  // A preferred size is held to the sheet as well: 200 x 100 is halved to fit 100 x 100 unless the
  // flag lets it exceed.
  EXPECT_EQ(preferred.initialPlacementSize({100, 100}, false, 300), (Size{100, 50}));
  EXPECT_EQ(preferred.initialPlacementSize({100, 100}, true, 300), (Size{200, 100}));
  preferred.preferredPlacementSize = Size{150.4, 80};
  EXPECT_EQ(preferred.initialPlacementSize(sheet, false, 300), (Size{150.4, 80}));
  preferred.preferredPlacementSize = Size{0, 80};  // not usable: falls through to the image
  EXPECT_EQ(preferred.initialPlacementSize(sheet, false, 300), (Size{96, 96}));

  EXPECT_EQ(Sticker{}.initialPlacementSize(sheet, false, 300), (Size{96, 96}));
  EXPECT_EQ(
      withFile(dir_.filePath("missing.png").toStdString()).initialPlacementSize(sheet, false, 300),
      (Size{96, 96}));
}

// Writes a small HEIC image with libheif; false when no encoder is available here.
bool writeHeic(const std::string& path, int width, int height) {
  if (!heif_have_encoder_for_format(heif_compression_HEVC)) return false;
  heif_context* context = heif_context_alloc();
  heif_image* image = nullptr;
  heif_image_create(width, height, heif_colorspace_YCbCr, heif_chroma_420, &image);
  for (const heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr}) {
    // With 4:2:0 chroma the two colour planes have half the resolution each way, rounded up so
    // that an odd last column or row is still covered.
    const int w = channel == heif_channel_Y ? width : (width + 1) / 2;
    const int h = channel == heif_channel_Y ? height : (height + 1) / 2;
    heif_image_add_plane(image, channel, w, h, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, channel, &stride);
    // Rows lie stride bytes apart, which can be more than w, so each row is filled on its own.
    for (int y = 0; y < h; ++y) std::fill(plane + y * stride, plane + y * stride + w, 128);
  }
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
  const bool encoded =
      heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok;
  // A failed encode skips the write but not the releases below, which have to run on both
  // outcomes.
  const bool written =
      encoded && heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
  heif_encoder_release(encoder);
  heif_image_release(image);
  heif_context_free(context);
  return written;
}

TEST_F(StickerImage, HeicSizeComesFromItsContainer) {
  const std::string path = dir_.filePath("photo.heic").toStdString();
  if (!writeHeic(path, 64, 48)) GTEST_SKIP() << "libheif cannot encode HEIC here";
  EXPECT_EQ(withFile(path).imagePixelSize(), (Size{64, 48}));
  // 64 x 48 pixels make 20.48 x 15.36 points; lifting the shorter side to 20 gives a width of
  // 26.67, rounded to 27.
  EXPECT_EQ(withFile(path).initialPlacementSize({384, 672}, false, 300), (Size{27, 20}));
}

}  // namespace
}  // namespace glimra

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <utility>
#include <vector>

#include "common/byte_block.h"
#include "platform/picture/icon.h"
#include "platform/picture/picture.h"
#include "platform/picture/resize.h"
#include "resources/artwork.h"

namespace {

using platform::BlendChannel;

TEST(Blend, IsExactAndRoundsTowardZero) {
  EXPECT_EQ(BlendChannel(200, 255, 240), 200);  // opaque: the pixel
  EXPECT_EQ(BlendChannel(200, 0, 240), 240);    // transparent: the background
  EXPECT_EQ(BlendChannel(0, 128, 240), 119);    // 127 * 240 / 255 = 119.53
  EXPECT_EQ(BlendChannel(255, 128, 240), 247);  // (128 * 255 + 127 * 240) / 255 = 247.53
  EXPECT_EQ(BlendChannel(255, 1, 0), 1);        // exactly 1, however it is computed
  EXPECT_EQ(BlendChannel(100, 51, 200), 180);   // (5100 + 40800) / 255 = 180
}

std::vector<unsigned char> EncodeRgbaPng(const std::vector<unsigned char>& rgba, int width) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = static_cast<png_uint_32>(rgba.size() / 4 / width);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<unsigned char> png(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr));
  png.resize(size);
  return png;
}

TEST(Picture, DecodesAndBlendsEveryPixelOverTheBackground) {
  const std::vector<unsigned char> rgba = {255, 0, 0,   255, 255, 0,  0,  0,
                                           0,   0, 255, 128, 10,  20, 30, 1};
  const auto picture =
      platform::DecodeBlendedPicture(EncodeRgbaPng(rgba, 2), platform::kButtonFace);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(picture->height, 2);
  EXPECT_EQ(picture->rgb,
            (std::vector<std::uint8_t>{255, 0, 0, 240, 240, 240, 119, 119, 247, 239, 239, 239}));
}

// The same pixels as an Adam7-interlaced PNG, through libpng's full writing interface (the
// simplified one writes no interlacing).
std::vector<unsigned char> EncodeInterlacedRgbaPng(const std::vector<unsigned char>& rgba,
                                                   int width) {
  const auto height = static_cast<png_uint_32>(rgba.size() / 4 / width);
  std::vector<unsigned char> png;
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(writer);
  png_set_write_fn(
      writer, &png,
      [](png_structp w, png_bytep data, png_size_t length) {
        auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(w));
        out->insert(out->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(writer, info, static_cast<png_uint_32>(width), height, 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = const_cast<png_bytep>(rgba.data()) + std::size_t{y} * width * 4;
  }
  png_set_rows(writer, info, rows.data());
  png_write_png(writer, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&writer, &info);
  return png;
}

// A picture is decoded a row at a time, an interlaced one whole: both give every pixel blended.
TEST(Picture, PlainAndInterlacedPngsBlendAlike) {
  constexpr int kWidth = 7;
  constexpr int kHeight = 5;
  std::vector<unsigned char> rgba;
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const std::array<std::uint8_t, 4> pixel{
        static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i * 5),
        static_cast<std::uint8_t>(i * 31), static_cast<std::uint8_t>(i * 73)};
    rgba.insert(rgba.end(), pixel.begin(), pixel.end());
    const platform::Colour face = platform::kButtonFace;
    expected.push_back(BlendChannel(pixel[0], pixel[3], face.red));
    expected.push_back(BlendChannel(pixel[1], pixel[3], face.green));
    expected.push_back(BlendChannel(pixel[2], pixel[3], face.blue));
  }
  const std::pair<const char*, std::vector<unsigned char>> cases[] = {
      {"plain", EncodeRgbaPng(rgba, kWidth)},
      {"interlaced", EncodeInterlacedRgbaPng(rgba, kWidth)},
  };
  for (const auto& [name, png] : cases) {
    SCOPED_TRACE(name);
    const auto picture = platform::DecodeBlendedPicture(png, platform::kButtonFace);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, kWidth);
    EXPECT_EQ(picture->height, kHeight);
    EXPECT_EQ(picture->rgb, expected);
  }
}

TEST(Picture, RefusesBytesThatAreNoPng) {
  const std::array<unsigned char, 12> junk{0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(platform::DecodeBlendedPicture(junk, platform::kButtonFace).has_value());
  std::vector<unsigned char> cut = EncodeRgbaPng(std::vector<unsigned char>(64 * 4, 7), 8);
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(platform::DecodeBlendedPicture(cut, platform::kButtonFace).has_value());
}

TEST(Picture, TheWindowsArtworkDecodes) {
  const auto background = platform::DecodeBlendedPicture(ByteBlockView(BackgroundPicture).Bytes(),
                                                         platform::kButtonFace);
  ASSERT_TRUE(background.has_value());
  EXPECT_EQ(background->width, 696);
  EXPECT_EQ(background->height, 382);
  const auto logo =
      platform::DecodeBlendedPicture(ByteBlockView(LogoPicture).Bytes(), platform::kButtonFace);
  ASSERT_TRUE(logo.has_value());
  EXPECT_EQ(logo->width, 240);
  // The icon's image for a side: the smallest at least as large, else the largest.
  for (const auto& [side, expected] :
       {std::pair{0, 32}, {16, 32}, {32, 32}, {40, 48}, {48, 48}, {64, 64}, {80, 64}}) {
    const auto icon = platform::DecodeIcon(ByteBlockView(WindowIcon).Bytes(), side);
    ASSERT_TRUE(icon.has_value()) << side;
    EXPECT_EQ(icon->width, expected) << side;
    EXPECT_EQ(icon->height, expected) << side;
    EXPECT_EQ(icon->rgba.size(), std::size_t(expected) * expected * 4) << side;
    EXPECT_EQ(icon->rgba[3], 0) << side << ": a transparent corner";
  }
}

// One row of grey pixels (r = g = b) as a picture, and the row a picture holds.
platform::Picture GreyRow(const std::vector<std::uint8_t>& values) {
  platform::Picture picture{static_cast<int>(values.size()), 1, {}};
  for (const std::uint8_t value : values) picture.rgb.insert(picture.rgb.end(), 3, value);
  return picture;
}
std::vector<int> Row(const platform::Picture& picture) {
  std::vector<int> values;
  for (std::size_t i = 0; i < picture.rgb.size(); i += 3) values.push_back(picture.rgb[i]);
  return values;
}

// Enlarged, a picture is interpolated between pixel centres, never repeated into blocks; shrunk,
// each pixel is the average of what it covers, fractions of pixels included.
TEST(Resize, InterpolatesWhenEnlargingAndAveragesWhenShrinking) {
  struct Case {
    std::vector<std::uint8_t> from;
    int to;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{0, 255}, 4, {0, 64, 191, 255}},    // not 0, 0, 255, 255
      {{0, 255}, 3, {0, 128, 255}},        // the middle centre falls between the two
      {{0, 100, 200, 255}, 2, {50, 228}},  // halves round up
      {{0, 90, 180}, 2, {30, 150}},        // two thirds of one pixel, one third of the next
      {{10, 20, 30}, 3, {10, 20, 30}},     // the same size: the same pixels
      {{0, 120, 240, 120, 0}, 1, {96}},    // all of them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const platform::Picture resized = platform::ResizePicture(GreyRow(c.from), c.to, 1);
    EXPECT_EQ(resized.width, c.to);
    EXPECT_EQ(resized.height, 1);
    EXPECT_EQ(Row(resized), c.expected);
  }
  // Both sides, one after the other: a 2 x 2 chequer to 4 x 4 keeps its corners' colours.
  const platform::Picture chequer{2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}};
  const platform::Picture large = platform::ResizePicture(chequer, 4, 4);
  ASSERT_EQ(large.rgb.size(), 4u * 4 * 3);
  EXPECT_EQ(large.rgb[0], 0);
  EXPECT_EQ(large.rgb[3 * 3], 255);
  EXPECT_EQ(large.rgb[(4 * 1 + 1) * 3], 96);  // 0.75 x 63.75 + 0.25 x 191.25 = 95.6
}

// A transparent pixel's colour never tints its opaque neighbour's edge.
TEST(Resize, ColourIsWeightedByAlpha) {
  const platform::RgbaPicture picture{2, 1, {255, 0, 0, 255, 0, 255, 0, 0}};
  const platform::RgbaPicture large = platform::ResizePicture(picture, 4, 1);
  EXPECT_EQ(large.rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 191,  //
                                                   255, 0, 0, 64, 0, 0, 0, 0}));
  EXPECT_TRUE(platform::ResizePicture(picture, 0, 1).rgba.empty());
}

}  // namespace

// The picture decoder over every form a PNG can take, written by the tests' own encoder: each
// form of one picture decodes and blends to the same pixels. On Windows this is the program's own
// libpng, built with only the reader and the transforms the decoder asks for.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture/picture.h"
#include "tests/support/png_encode.h"

namespace {

using test_support::EncodePng;
using test_support::PngImage;

constexpr int kWidth = 7;
constexpr int kHeight = 5;

// The picture: every pixel its own colour and alpha.
std::array<std::uint8_t, 4> Pixel(int i) {
  return {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i * 5),
          static_cast<std::uint8_t>(i * 31), static_cast<std::uint8_t>(i * 73)};
}

// What the decoder must give for pixels of the given colours and alphas.
std::vector<std::uint8_t> Blended(const std::vector<std::array<std::uint8_t, 4>>& pixels) {
  const platform::Colour face = platform::kButtonFace;
  std::vector<std::uint8_t> rgb;
  for (const auto& p : pixels) {
    rgb.push_back(platform::BlendChannel(p[0], p[3], face.red));
    rgb.push_back(platform::BlendChannel(p[1], p[3], face.green));
    rgb.push_back(platform::BlendChannel(p[2], p[3], face.blue));
  }
  return rgb;
}

struct Form {
  std::string name;
  PngImage image;
  bool interlaced = false;
  std::vector<std::array<std::uint8_t, 4>> expected;  // colour and alpha of each pixel
};

std::vector<Form> Forms() {
  std::vector<Form> forms;
  forms.reserve(16);  // the pointers `add` gives stay valid
  const int count = kWidth * kHeight;
  const auto add = [&](std::string name, int colour_type, int depth, bool interlaced = false) {
    Form form{std::move(name), {kWidth, kHeight, colour_type, depth, {}, {}, {}}, interlaced, {}};
    forms.push_back(std::move(form));
    return &forms.back();
  };
  for (const bool interlaced : {false, true}) {
    Form* rgba = add(interlaced ? "RGBA, interlaced" : "RGBA", 6, 8, interlaced);
    Form* rgba16 =
        add(interlaced ? "RGBA, 16 bits, interlaced" : "RGBA, 16 bits", 6, 16, interlaced);
    for (int i = 0; i < count; ++i) {
      const auto p = Pixel(i);
      rgba->image.rows.insert(rgba->image.rows.end(), p.begin(), p.end());
      for (const std::uint8_t sample : p) {  // the high byte is the 8-bit value
        rgba16->image.rows.push_back(sample);
        rgba16->image.rows.push_back(static_cast<std::uint8_t>(sample * 3 + i));
      }
      rgba->expected.push_back(p);
      rgba16->expected.push_back(p);
    }
  }
  Form* rgb = add("RGB", 2, 8);
  Form* grey_alpha = add("grey and alpha", 4, 8);
  Form* palette = add("palette with transparency", 3, 8);
  for (int i = 0; i < count; ++i) {
    const auto p = Pixel(i);
    rgb->image.rows.insert(rgb->image.rows.end(), {p[0], p[1], p[2]});
    rgb->expected.push_back({p[0], p[1], p[2], 255});
    grey_alpha->image.rows.insert(grey_alpha->image.rows.end(), {p[0], p[3]});
    grey_alpha->expected.push_back({p[0], p[0], p[0], p[3]});
    palette->image.rows.push_back(static_cast<std::uint8_t>(i));
    palette->image.palette.insert(palette->image.palette.end(), {p[0], p[1], p[2]});
    palette->image.transparency.push_back(p[3]);
    palette->expected.push_back(p);
  }
  // The key colour of an RGB picture's tRNS is transparent, every other colour opaque.
  Form* keyed = add("RGB with a transparent key colour", 2, 8);
  keyed->image.transparency = {0, 10, 0, 20, 0, 30};
  for (int i = 0; i < count; ++i) {
    const std::array<std::uint8_t, 3> colour = i % 3 == 0
                                                   ? std::array<std::uint8_t, 3>{10, 20, 30}
                                                   : std::array<std::uint8_t, 3>{Pixel(i)[0], 0, 0};
    keyed->image.rows.insert(keyed->image.rows.end(), colour.begin(), colour.end());
    keyed->expected.push_back(
        {colour[0], colour[1], colour[2], static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 255)});
  }
  // One bit a pixel, grey: rows padded to whole bytes.
  Form* bits = add("grey, 1 bit", 0, 1);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t byte = 0;
    for (int x = 0; x < kWidth; ++x) {
      const bool white = (x + y) % 2 == 0;
      byte = static_cast<std::uint8_t>(byte | (white ? 0x80 >> x : 0));
      const std::uint8_t value = white ? 255 : 0;
      bits->expected.push_back({value, value, value, 255});
    }
    bits->image.rows.push_back(byte);
  }
  return forms;
}

TEST(PictureForms, EveryFormOfOnePictureDecodesAndBlendsAlike) {
  for (const Form& form : Forms()) {
    SCOPED_TRACE(form.name);
    const auto picture = platform::DecodeBlendedPicture(EncodePng(form.image, form.interlaced),
                                                        platform::kButtonFace);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, kWidth);
    EXPECT_EQ(picture->height, kHeight);
    EXPECT_EQ(picture->rgb, Blended(form.expected));
  }
}

}  // namespace

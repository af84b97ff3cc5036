#pragma once

// A decoder of the one PNG form the window's pictures take (8-bit RGBA, not interlaced), written
// for the tests from the published PNG format (ISO/IEC 15948) with zlib's inflate alone, apart
// from libpng and the program's own decoder.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace test_support {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top down, 4 bytes a pixel
};

inline std::optional<RgbaImage> DecodeRgbaPng(std::span<const unsigned char> png) {
  constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return {};
  const auto be32 = [](const unsigned char* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           at[3];
  };
  RgbaImage image;
  std::vector<unsigned char> idat;
  bool ended = false;
  for (std::size_t at = 8; at + 12 <= png.size() && !ended;) {
    const std::uint32_t length = be32(&png[at]);
    if (length > png.size() - at - 12) return {};
    const std::string_view type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    const unsigned char* data = &png[at + 8];
    if (type == "IHDR") {
      // 8 bits, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
      if (length != 13 || data[8] != 8 || data[9] != 6 || data[10] != 0 || data[11] != 0 ||
          data[12] != 0) {
        return {};
      }
      image.width = static_cast<int>(be32(data));
      image.height = static_cast<int>(be32(data + 4));
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (!ended || image.width <= 0 || image.height <= 0 || image.width > 10000 ||
      image.height > 10000) {
    return {};
  }
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  std::vector<unsigned char> filtered((stride + 1) * image.height);
  uLongf size = static_cast<uLongf>(filtered.size());
  if (uncompress(filtered.data(), &size, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
      size != filtered.size()) {
    return {};
  }
  // Each row: a filter type byte, then the row filtered against its left and upper neighbours.
  image.rgba.assign(stride * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* in = &filtered[y * (stride + 1)];
    std::uint8_t* out = &image.rgba[y * stride];
    const std::uint8_t* up = y > 0 ? out - stride : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= 4 ? out[i - 4] : 0;
      const int b = up ? up[i] : 0;
      const int c = up && i >= 4 ? up[i - 4] : 0;
      int predicted = 0;
      switch (in[0]) {
        case 0:
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4: {
          const int p = a + b - c;
          const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default:
          return {};
      }
      out[i] = static_cast<std::uint8_t>(in[1 + i] + predicted);
    }
  }
  return image;
}

}  // namespace test_support

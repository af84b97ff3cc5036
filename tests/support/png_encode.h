#pragma once

// A PNG writer for the tests, written from the published PNG format (ISO/IEC 15948) with zlib's
// deflate and CRC-32 alone, apart from libpng: any colour type and bit depth, plain or
// Adam7-interlaced (interlacing for depths of 8 bits and more), every row unfiltered.
#include <zlib.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace test_support {

struct PngImage {
  int width = 0;
  int height = 0;
  int colour_type = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  int bit_depth = 8;
  std::vector<unsigned char> rows;  // packed rows of samples, big-endian, no filter bytes
  std::vector<unsigned char> palette;
  std::vector<unsigned char> transparency;  // the tRNS chunk's data
};

inline std::vector<unsigned char> EncodePng(const PngImage& image, bool interlaced = false) {
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto put32 = [](std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<unsigned char>(value >> shift));
  };
  const auto chunk = [&](std::string_view type, std::span<const unsigned char> data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    put32(png,
          static_cast<std::uint32_t>(crc32(0, &png[start], static_cast<uInt>(png.size() - start))));
  };
  std::vector<unsigned char> header;
  put32(header, static_cast<std::uint32_t>(image.width));
  put32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {static_cast<unsigned char>(image.bit_depth),
                               static_cast<unsigned char>(image.colour_type), 0, 0,
                               static_cast<unsigned char>(interlaced ? 1 : 0)});
  chunk("IHDR", header);
  if (!image.palette.empty()) chunk("PLTE", image.palette);
  if (!image.transparency.empty()) chunk("tRNS", image.transparency);

  const int channels = image.colour_type == 2   ? 3
                       : image.colour_type == 4 ? 2
                       : image.colour_type == 6 ? 4
                                                : 1;
  const std::size_t stride =
      (static_cast<std::size_t>(image.width) * channels * image.bit_depth + 7) / 8;
  const std::size_t pixel = static_cast<std::size_t>(channels) * image.bit_depth / 8;
  std::vector<unsigned char> raw;
  if (!interlaced) {
    for (int y = 0; y < image.height; ++y) {
      raw.push_back(0);
      raw.insert(raw.end(), image.rows.begin() + y * stride, image.rows.begin() + (y + 1) * stride);
    }
  } else {
    // Adam7: seven passes, each a smaller image of every dx-th pixel of every dy-th row.
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& [x0, y0, dx, dy] : passes) {
      if (x0 >= image.width) continue;
      for (int y = y0; y < image.height; y += dy) {
        raw.push_back(0);
        for (int x = x0; x < image.width; x += dx) {
          const auto at = image.rows.begin() + y * stride + x * pixel;
          raw.insert(raw.end(), at, at + pixel);
        }
      }
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> compressed(size);
  compress2(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
  compressed.resize(size);
  chunk("IDAT", compressed);
  chunk("IEND", {});
  return png;
}

}  // namespace test_support

#pragma once

// Where a picture drawn stretched over a box can be checked pixel by pixel, whatever filter the
// drawing scales with: points of the box whose whole source area, with a margin, has one colour.
// The source is decoded here, apart from the program's decoder, and blended over the face colour.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "tests/support/png_rgba.h"

namespace test_support {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool Near(const Rgb& other, int tolerance) const {
    return std::abs(red - other.red) <= tolerance && std::abs(green - other.green) <= tolerance &&
           std::abs(blue - other.blue) <= tolerance;
  }
};

struct PictureSample {
  int x = 0;  // in the box, in pixels
  int y = 0;
  Rgb expected;
};

// Up to grid x grid points of a box of `width` x `height` pixels over which the PNG is drawn
// stretched, each where the source is uniform (every channel within 2) over the area the point
// draws from and two source pixels around it.
inline std::vector<PictureSample> UniformSamples(std::span<const unsigned char> png, Rgb face,
                                                 int width, int height, int grid = 16) {
  const std::optional<RgbaImage> image = DecodeRgbaPng(png);
  if (!image) return {};
  const std::vector<std::uint8_t>& rgba = image->rgba;
  const int source_width = image->width;
  const int source_height = image->height;
  const auto blended = [&](int x, int y) {
    const std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * source_width + x) * 4];
    const int alpha = pixel[3];
    const auto channel = [alpha](int value, int under) {
      return (alpha * value + (255 - alpha) * under) / 255;
    };
    return Rgb{channel(pixel[0], face.red), channel(pixel[1], face.green),
               channel(pixel[2], face.blue)};
  };
  std::vector<PictureSample> samples;
  for (int row = 0; row < grid; ++row) {
    for (int column = 0; column < grid; ++column) {
      const int x = (2 * column + 1) * width / (2 * grid);
      const int y = (2 * row + 1) * height / (2 * grid);
      const auto from = [](int at, int box, int source) {
        return std::max(0, static_cast<int>(std::floor(double(at) * source / box)) - 2);
      };
      const auto to = [](int at, int box, int source) {
        return std::min(source - 1, static_cast<int>(std::ceil(double(at + 1) * source / box)) + 2);
      };
      const int x0 = from(x, width, source_width);
      const int x1 = to(x, width, source_width);
      const int y0 = from(y, height, source_height);
      const int y1 = to(y, height, source_height);
      const Rgb centre = blended((x0 + x1) / 2, (y0 + y1) / 2);
      bool uniform = true;
      for (int sy = y0; sy <= y1 && uniform; ++sy) {
        for (int sx = x0; sx <= x1 && uniform; ++sx) uniform = blended(sx, sy).Near(centre, 2);
      }
      if (uniform) samples.push_back({x, y, centre});
    }
  }
  return samples;
}

// How many of the samples are further than `distance` from the face colour in some channel: a
// picture that isn't drawn at all would match the others.
inline int SamplesUnlike(const std::vector<PictureSample>& samples, Rgb face, int distance) {
  return static_cast<int>(std::count_if(samples.begin(), samples.end(), [&](const auto& sample) {
    return !sample.expected.Near(face, distance);
  }));
}

}  // namespace test_support

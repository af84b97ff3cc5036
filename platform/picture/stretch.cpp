/*
 * Resizes a picture by area averaging, one axis at a time. The weights for columns and rows are
 * worked out once up front, then applied across each old row into a buffer of doubles, and then
 * down that buffer. Values stay fractional between the two passes, so each channel is rounded to a
 * byte just once, at the end.
 */
#include "platform/picture/stretch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace platform {
namespace {

// The old pixels that one new pixel covers along one axis, each with the share of it inside.
struct Footprint {
  int first = 0;
  std::vector<double> weights;  // summing to 1
};

// Both sizes must be above zero, which StretchPicture checks first. From 3 pixels to 2 the scale
// is 1.5: new pixel 0 covers 0 to 1.5, giving raw weights 1 and 0.5, scaled to 2/3 and 1/3.
std::vector<Footprint> Footprints(int from, int to) {
  std::vector<Footprint> footprints(static_cast<std::size_t>(to));
  const double scale = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double start = i * scale;
    const double end = start + scale;
    Footprint& footprint = footprints[static_cast<std::size_t>(i)];
    footprint.first = std::min(static_cast<int>(start), from - 1);
    // The end is exclusive: at exactly 3.0 the last pixel is 2. The cap keeps a rounded-up end
    // inside the picture.
    const int last = std::min(static_cast<int>(std::ceil(end)) - 1, from - 1);
    double total = 0;
    for (int p = footprint.first; p <= last; ++p) {
      const double weight = std::min<double>(end, p + 1) - std::max<double>(start, p);
      footprint.weights.push_back(std::max(weight, 0.0));
      total += footprint.weights.back();
    }
    // Dividing by the total keeps brightness unchanged, also when growing: from 2 to 4 a lone raw
    // weight of 0.5 becomes 1.
    for (double& weight : footprint.weights) weight = total > 0 ? weight / total : 1.0;
  }
  return footprints;
}

}  // namespace

Picture StretchPicture(const Picture& picture, int width, int height) {
  if (picture.width == width && picture.height == height) return picture;
  Picture stretched;
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return stretched;
  const std::vector<Footprint> columns = Footprints(picture.width, width);
  const std::vector<Footprint> rows = Footprints(picture.height, height);

  // Across first, into a picture of the new width and the old height, then down.
  std::vector<double> across(static_cast<std::size_t>(width) * picture.height * 3);
  for (int y = 0; y < picture.height; ++y) {
    // Widening to size_t before multiplying keeps large offsets from overflowing int; `rgb` must
    // hold width × height × 3 bytes.
    const std::uint8_t* row = picture.rgb.data() + static_cast<std::size_t>(y) * picture.width * 3;
    for (int x = 0; x < width; ++x) {
      const Footprint& column = columns[static_cast<std::size_t>(x)];
      double* out = across.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      for (std::size_t k = 0; k < column.weights.size(); ++k) {
        const std::uint8_t* in = row + (static_cast<std::size_t>(column.first) + k) * 3;
        for (int c = 0; c < 3; ++c) out[c] += column.weights[k] * in[c];
      }
    }
  }
  stretched.width = width;
  stretched.height = height;
  stretched.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const Footprint& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0};
      for (std::size_t k = 0; k < row.weights.size(); ++k) {
        // Rows here are still the old ones, but already `width` pixels wide.
        const double* in =
            across.data() + ((static_cast<std::size_t>(row.first) + k) * width + x) * 3;
        for (int c = 0; c < 3; ++c) sum[c] += row.weights[k] * in[c];
      }
      std::uint8_t* out = stretched.rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      for (int c = 0; c < 3; ++c) {
        out[c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
      }
    }
  }
  return stretched;
}

}  // namespace platform

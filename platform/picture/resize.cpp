#include "platform/picture/resize.h"

#include <algorithm>
#include <cstddef>

namespace platform {
namespace {

// Weights in 1/65536.
constexpr std::int64_t kOne = 65536;

struct Tap {
  int source;
  std::int64_t weight;
};

// For every target pixel of a side, the source pixels it takes and their weights, which sum to
// kOne. Coordinates are in 1/(source * target) of the side, so every edge is exact.
std::vector<std::vector<Tap>> Taps(int source, int target) {
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(target));
  const std::int64_t s = source;
  const std::int64_t t = target;
  for (std::int64_t i = 0; i < t; ++i) {
    std::vector<Tap>& out = taps[static_cast<std::size_t>(i)];
    if (target <= source) {
      // The target pixel covers [i * s, (i + 1) * s) in units where a source pixel is t wide.
      const std::int64_t low = i * s;
      const std::int64_t high = (i + 1) * s;
      for (std::int64_t j = low / t; j * t < high; ++j) {
        const std::int64_t covered = std::min(high, (j + 1) * t) - std::max(low, j * t);
        out.push_back({static_cast<int>(j), covered * kOne / s});
      }
    } else {
      // The target pixel's centre, (2i + 1) s / 2t in source pixels, between two source centres.
      const std::int64_t centre = (2 * i + 1) * s - t;  // in 1/(2t) source pixels from centre 0
      std::int64_t j = centre >= 0 ? centre / (2 * t) : -1;
      const std::int64_t fraction = centre - j * 2 * t;  // 0 .. 2t
      const std::int64_t next_weight = fraction * kOne / (2 * t);
      const auto clamp = [&](std::int64_t k) {
        return static_cast<int>(std::clamp<std::int64_t>(k, 0, s - 1));
      };
      out.push_back({clamp(j), kOne - next_weight});
      out.push_back({clamp(j + 1), next_weight});
    }
    // Rounding may leave the sum a little short of kOne; the first tap takes the rest.
    std::int64_t sum = 0;
    for (const Tap& tap : out) sum += tap.weight;
    out.front().weight += kOne - sum;
  }
  return taps;
}

// Values of `channels` per pixel, rows from the top, in kOne steps while resizing.
struct Plane {
  int width;
  int height;
  int channels;
  std::vector<std::int64_t> values;
  std::int64_t& At(int x, int y, int c) {
    return values[(static_cast<std::size_t>(y) * width + x) * channels + c];
  }
};

Plane ResizeWidth(Plane& in, int width) {
  Plane out{width, in.height, in.channels,
            std::vector<std::int64_t>(static_cast<std::size_t>(width) * in.height * in.channels)};
  const auto taps = Taps(in.width, width);
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < in.channels; ++c) {
        std::int64_t sum = 0;
        for (const Tap& tap : taps[static_cast<std::size_t>(x)]) {
          sum += in.At(tap.source, y, c) * tap.weight;
        }
        out.At(x, y, c) = sum / kOne;
      }
    }
  }
  return out;
}

Plane ResizeHeight(Plane& in, int height) {
  Plane out{in.width, height, in.channels,
            std::vector<std::int64_t>(static_cast<std::size_t>(in.width) * height * in.channels)};
  const auto taps = Taps(in.height, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      for (int c = 0; c < in.channels; ++c) {
        std::int64_t sum = 0;
        for (const Tap& tap : taps[static_cast<std::size_t>(y)]) {
          sum += in.At(x, tap.source, c) * tap.weight;
        }
        out.At(x, y, c) = sum / kOne;
      }
    }
  }
  return out;
}

Plane Resize(Plane plane, int width, int height) {
  if (plane.width <= 0 || plane.height <= 0 || width <= 0 || height <= 0) {
    return {std::max(width, 0), std::max(height, 0), plane.channels,
            std::vector<std::int64_t>(static_cast<std::size_t>(std::max(width, 0)) *
                                      std::max(height, 0) * plane.channels)};
  }
  if (plane.width != width) plane = ResizeWidth(plane, width);
  if (plane.height != height) plane = ResizeHeight(plane, height);
  return plane;
}

std::uint8_t Byte(std::int64_t value_in_ones) {
  return static_cast<std::uint8_t>(
      std::clamp<std::int64_t>((value_in_ones + kOne / 2) / kOne, 0, 255));
}

}  // namespace

Picture ResizePicture(const Picture& picture, int width, int height) {
  Plane plane{picture.width, picture.height, 3, {}};
  plane.values.reserve(picture.rgb.size());
  for (const std::uint8_t value : picture.rgb) plane.values.push_back(value * kOne);
  plane = Resize(std::move(plane), width, height);
  Picture out{plane.width, plane.height, {}};
  out.rgb.reserve(plane.values.size());
  for (const std::int64_t value : plane.values) out.rgb.push_back(Byte(value));
  return out;
}

RgbaPicture ResizePicture(const RgbaPicture& picture, int width, int height) {
  // Colour premultiplied by alpha while it is resized.
  Plane plane{picture.width, picture.height, 4, {}};
  plane.values.reserve(picture.rgba.size());
  for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
    const std::int64_t alpha = picture.rgba[i + 3];
    for (int c = 0; c < 3; ++c) plane.values.push_back(picture.rgba[i + c] * alpha * kOne / 255);
    plane.values.push_back(alpha * kOne);
  }
  plane = Resize(std::move(plane), width, height);
  RgbaPicture out{plane.width, plane.height, {}};
  out.rgba.reserve(plane.values.size());
  for (std::size_t i = 0; i + 3 < plane.values.size(); i += 4) {
    const std::int64_t alpha = plane.values[i + 3];
    for (int c = 0; c < 3; ++c) {
      out.rgba.push_back(alpha <= 0 ? 0 : Byte(plane.values[i + c] * 255 * kOne / alpha));
    }
    out.rgba.push_back(Byte(alpha));
  }
  return out;
}

}  // namespace platform

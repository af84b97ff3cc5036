#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// A picture with alpha: 4 bytes (red, green, blue, alpha) per pixel, rows from the top.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// An image of an ICO file, a 32-bit uncompressed bitmap (colour with alpha) or a PNG: the
// smallest whose side is at least `side` pixels, or the largest when none is; nothing when that
// image can't be read. With no side given, the smallest.
std::optional<RgbaPicture> DecodeIcon(std::span<const unsigned char> ico, int side = 0);

// A PNG's pixels with their alpha (any colour type, 8 or 16 bits), without blending.
std::optional<RgbaPicture> DecodeRgbaPicture(std::span<const unsigned char> png);

}  // namespace platform

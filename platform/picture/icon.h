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

// The first image of an ICO file, when it is a 32-bit uncompressed bitmap (colour with alpha).
std::optional<RgbaPicture> DecodeIcon(std::span<const unsigned char> ico);

}  // namespace platform

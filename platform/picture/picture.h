#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/window_description.h"

namespace platform {

// The system's button-face colour, over which the window's pictures are blended.
inline constexpr Colour kButtonFace{240, 240, 240};

// An opaque picture: 3 bytes (red, green, blue) per pixel, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// One channel blended by its alpha: alpha/255 × pixel + (1 − alpha/255) × background, computed
// exactly and rounded toward zero.
constexpr std::uint8_t BlendChannel(std::uint8_t pixel, std::uint8_t alpha,
                                    std::uint8_t background) noexcept {
  return static_cast<std::uint8_t>((alpha * pixel + (255 - alpha) * background) / 255);
}

// Decodes a PNG (any colour type, 8 or 16 bits, interlaced or not; no gamma correction) and
// blends every pixel over `background`. Nothing comes back for bytes that aren't a valid PNG.
std::optional<Picture> DecodeBlendedPicture(std::span<const unsigned char> png, Colour background);

}  // namespace platform

#include "platform/layer/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace platform::layer {
namespace {

double Linear(std::uint8_t channel) {
  const double value = channel / 255.0;
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(Colour colour) {
  return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
}

}  // namespace

double ContrastRatio(Colour a, Colour b) {
  const double first = Luminance(a) + 0.05;
  const double second = Luminance(b) + 0.05;
  return std::max(first, second) / std::min(first, second);
}

Colour ReadableTextColour(Colour own, Colour face, Colour system_text, bool high_contrast) {
  if (high_contrast || ContrastRatio(own, face) < kReadableContrast) return system_text;
  return own;
}

}  // namespace platform::layer

#include "platform/layer/text_contrast.h"

#include <algorithm>

namespace platform::layer {
namespace {

// x to the power 2.4 for x in [0, 1]: x² times the fifth root of x², which Newton's method finds
// from above. (std::pow would bring a C library's whole pow into the Windows program, whose size
// is held to an aim.)
double PowerTwoPointFour(double x) {
  const double square = x * x;
  double root = 1.0;
  for (int step = 0; step < 40; ++step) {
    root = (4.0 * root + square / (root * root * root * root)) / 5.0;
  }
  return square * root;
}

double Linear(std::uint8_t channel) {
  const double value = channel / 255.0;
  return value <= 0.04045 ? value / 12.92 : PowerTwoPointFour((value + 0.055) / 1.055);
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

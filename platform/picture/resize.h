#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/picture/icon.h"
#include "platform/picture/picture.h"

// Pictures brought to the size they are drawn at, smoothly: a side that shrinks averages the
// source pixels each target pixel covers (area weighting), a side that grows is interpolated
// linearly between the nearest source pixels' centres. Never a repeated or dropped pixel, so
// never blocky at any scale. Both sides are resized one after the other, in integer arithmetic,
// so the result is the same on every system.
namespace platform {

Picture ResizePicture(const Picture& picture, int width, int height);

// Colour is weighted by alpha, so that transparent pixels' colour doesn't bleed into the edge.
RgbaPicture ResizePicture(const RgbaPicture& picture, int width, int height);

}  // namespace platform

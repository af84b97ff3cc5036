#pragma once

#include "platform/window_description.h"

// Whether a text colour can be read on the colour it is drawn on, by the contrast ratio that
// accessibility guidelines use for text (WCAG 2: relative luminances, sRGB).
namespace platform::layer {

// The ratio of the lighter colour's luminance to the darker one's, each plus 0.05: from 1 (the
// same colour) to 21 (black on white).
double ContrastRatio(Colour a, Colour b);

// What small text needs: 4.5 to 1.
inline constexpr double kReadableContrast = 4.5;

// The colour a label's text is drawn in: its own where that stands out from the face under it,
// otherwise (and always when the system says high contrast is on) the system's text colour, as a
// high-contrast theme sets it. With the ordinary theme a label keeps its own colour.
Colour ReadableTextColour(Colour own, Colour face, Colour system_text, bool high_contrast);

}  // namespace platform::layer

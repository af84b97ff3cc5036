#pragma once

#include "platform/window_description.h"

// The Qt realisation's own set-up, called by the process entry before the program's entry
// routine: the application object, style, fonts, palette, fatal-error box and shutdown hooks.
namespace platform::qt {

void PrepareWindowLayer(const char* program_path);

// Frees the loaded window and its widgets. Used by the shutdown sequence and by tests that load
// the window again.
void ReleaseWindow();

// Frees the window, the layer's objects and the application object, in that order.
void ReleaseWindowLayer();

}  // namespace platform::qt

#pragma once

#include "platform/win32/loaded_window.h"

namespace platform::win32 {

// Gives screen readers the names the description asks for: a control's own accessible name where
// its text says too little, and the caption of the label that names a control (read when a screen
// reader asks). Controls without either are read by their own text. Called whenever controls are
// made; the accessibility library loads only when a screen reader first asks.
void NameControls(LoadedWindow& window);

// After a label's caption changed: screen readers are told that the controls it names have a new
// name.
void LabelCaptionChanged(LoadedWindow& window, const layer::ControlState& label);

}  // namespace platform::win32

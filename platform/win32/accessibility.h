#pragma once

#include "platform/win32/loaded_window.h"

namespace platform::win32 {

// Gives screen readers the names the description asks for: a control's own accessible name where
// its text says too little, and the caption of the label that names a control (kept up to date
// when the caption changes). Controls without either are read by their own text. Called once the
// window shows, so that the accessibility libraries load after the window is up, not before.
void NameControls(LoadedWindow& window);

// After a label's caption changed: the controls it names are named anew, once they have names.
void LabelCaptionChanged(LoadedWindow& window, const layer::ControlState& label);

}  // namespace platform::win32

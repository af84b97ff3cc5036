#pragma once

#include "platform/qt/loaded_window.h"

// What a screen reader meets in the window: a role for each of the layer's own widgets and a name
// for every control.
namespace platform::qt {

// The window reads as a dialog, a label as a label, a picture box as an image and the tab panel as
// a panel; the toolkit's own widgets keep their roles. Installed once per process.
void InstallAccessibleRoles();

// Names the controls whose own text says too little: by the name their description gives, or by
// the caption of the label that labels them.
void NameControls(LoadedWindow& window);

}  // namespace platform::qt

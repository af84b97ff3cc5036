#pragma once

#include "common/text.h"

// Folder numbers the program uses.
inline constexpr int kDesktopFolder = 3;          // the current user's desktop
inline constexpr int kApplicationDataFolder = 8;  // the current user's roaming application data
inline constexpr int kTemporaryFolder = 11;       // the temporary-files folder

// A new Text holding the folder's path, always ending in a separator, or null when the system
// gives no such folder. A missing folder is not created.
Text GetSpecialFolder(int number);

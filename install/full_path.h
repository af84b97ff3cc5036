#pragma once

#include "common/text.h"

// A new Text holding `path` made full: resolved against the current directory, with "." and ".."
// folded (GetFullPathName). Null for the empty text or a path that can't be made full.
Text GetFullPath(TextPiece path);

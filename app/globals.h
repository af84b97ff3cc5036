#pragma once

#include "common/text.h"

// The two program-wide values, both null until the Next button has been clicked. Main thread
// only, except that the install worker reads VersionText, which is fixed before it starts.
extern Text VersionText;  // refers to the literal "1.511" itself
extern Text InstallDir;   // the default installation folder

// The shutdown callback: releases both values.
void ReleaseGlobals();

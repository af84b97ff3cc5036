#pragma once

#include "common/text.h"

// Obtains the installation folder afresh (the text of 编辑框1): a new Text on every call, which
// the caller releases.
using ObtainInstallFolder = Text (*)();

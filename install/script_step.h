#pragma once

#include "common/text.h"
#include "install/install_folder.h"

// Writes the launcher "VelomarkV" + version + ".bat" on the current user's desktop: one line,
// "start " and the installed executable's path, in GBK with no line end. The installation folder
// is obtained once; every text and the block are released after their last use. The result is
// not reported.
void RunScriptStep(ObtainInstallFolder obtain_install_folder, const Text& version_text);

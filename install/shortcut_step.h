#pragma once

#include "common/text.h"
#include "install/install_folder.h"

// Saves the shortcut "VelomarkV" + version + ".lnk" on the current user's desktop, pointing at
// the installed executable, with the installation folder as its working directory. The
// installation folder is obtained twice; every text is released after its last use. The result
// is not reported.
void RunShortcutStep(ObtainInstallFolder obtain_install_folder, const Text& version_text);

#pragma once

#include "common/text.h"
#include "install/install_folder.h"

// Saves the shortcut "VelomarkV" + version + ".lnk" on the current user's desktop, pointing at
// the installed executable, with the installation folder as its working directory. The
// installation folder is obtained twice; every text is released after its last use. False when
// there is no desktop folder or the shortcut was not saved.
bool RunShortcutStep(ObtainInstallFolder obtain_install_folder, const Text& version_text);

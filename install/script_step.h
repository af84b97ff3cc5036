#pragma once

#include "common/text.h"
#include "install/install_folder.h"

// Writes the launcher "VelomarkV" + version + ".bat" on the current user's desktop: one line,
// "start " and the installed executable's path, in GBK with no line end. The installation folder
// is obtained once; every text and the block are released after their last use. A folder that the
// console's code page can't name is named by its short form, or the line starts the shortcut
// beside the launcher. False when there is no desktop folder or the file was not written.
bool RunScriptStep(ObtainInstallFolder obtain_install_folder, const Text& version_text);

#pragma once

// The installation, on a thread of its own: writes the embedded archive to the temporary-files
// folder, extracts it into the folder shown in 编辑框1, places the desktop shortcut and launcher,
// and leads the wizard to its finished page, showing its progress on the way.
void InstallWorker();

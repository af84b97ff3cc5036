#pragma once

namespace platform {

// Saves a shell shortcut (a Windows .lnk file) at `shortcut_file` with the given fields, all GBK
// texts, and show command 5. Returns 1 when the file was saved, 0 otherwise.
int CreateShortcut(const char* shortcut_file, const char* target, const char* description,
                   const char* arguments, const char* working_directory);

}  // namespace platform

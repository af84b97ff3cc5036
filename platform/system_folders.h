#pragma once

#include <optional>
#include <string>

// Each system's own folders behind SpecialFolderPath (platform/common/special_folders.cpp, which
// maps the program's folder numbers to them), as GBK bytes: nothing when the system gives no such
// folder or its path can't be written in GBK. The program doesn't call these.
namespace platform {

std::optional<std::string> SystemDesktopFolder();
std::optional<std::string> SystemApplicationDataFolder();
std::optional<std::string> SystemTemporaryFolder();

}  // namespace platform

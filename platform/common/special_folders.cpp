/*
 * Maps the numbers 3, 8 and 11 to folders the system is asked for; any other number gives nothing.
 */
#include "platform/special_folders.h"

#include "platform/system_folders.h"

namespace platform {

std::optional<std::string> SpecialFolderPath(int number) {
  switch (number) {
    case 3:
      return SystemDesktopFolder();
    case 8:
      return SystemApplicationDataFolder();
    case 11:
      return SystemTemporaryFolder();
    default:
      return std::nullopt;
  }
}

}  // namespace platform

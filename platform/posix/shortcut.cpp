#include "platform/shortcut.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/posix/shell_link_format.h"

namespace platform {
namespace {

constexpr std::uint32_t kShowCommand = 5;  // SW_SHOW

std::string_view OrEmpty(const char* text) {
  return text == nullptr ? "" : text;
}

}  // namespace

// Without the Windows shell, the link file is written here in the shell's own format and
// saved through the file layer, so its name goes where every other GBK path goes.
int CreateShortcut(const char* shortcut_file, const char* target, const char* description,
                   const char* arguments, const char* working_directory) {
  const std::optional<std::vector<unsigned char>> link = SerializeShellLink({
      .target = OrEmpty(target),
      .description = OrEmpty(description),
      .arguments = OrEmpty(arguments),
      .working_directory = OrEmpty(working_directory),
      .show_command = kShowCommand,
  });
  if (!link || OrEmpty(shortcut_file).empty()) return 0;
  NewFile file = CreateAlways(shortcut_file, kAttributeNormal);
  if (!file.IsOpen() || !file.Write(link->data(), link->size())) return 0;
  return file.Place() ? 1 : 0;
}

}  // namespace platform

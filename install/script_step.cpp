#include "install/script_step.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/byte_block.h"
#include "common/gbk.h"
#include "common/product_names.h"
#include "common/special_folder.h"
#include "install/text_to_bytes.h"
#include "install/write_bytes_to_file.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace {

// Whether the command interpreter would split the folder into several words or read part of it
// as an operator when it stands unquoted on the line. Only single-byte characters count: the
// second byte of a Chinese character may equal '[' or '{' and is no operator.
bool NeedsQuotes(std::string_view folder) {
  constexpr std::string_view kSpecial = " &()[]{}^=;!'+,`~";
  for (std::size_t at = 0; at < folder.size(); at += GbkCharacterLength(folder, at)) {
    if (kSpecial.find(folder[at]) != std::string_view::npos) return true;
  }
  return false;
}

// A batch file reads "%name%" as a variable, quoted or not, so each '%' is doubled. ('%' is 0x25,
// below every second byte of a GBK character and no byte of a four-byte code.)
std::string WithPercentDoubled(std::string_view folder) {
  std::string escaped;
  escaped.reserve(folder.size());
  for (const char c : folder) {
    escaped.push_back(c);
    if (c == '%') escaped.push_back('%');
  }
  return escaped;
}

// How the launcher names the folder: escaped, and whether it must stand in quotes; or not at all,
// starting the shortcut beside it instead.
struct FolderSpelling {
  std::string text;
  bool quoted;
  bool through_shortcut = false;
};

// The command interpreter reads a batch file in the console's code page, 936 on a Chinese
// system, which has no four-byte codes and lacks GB18030's additions. A folder it can read keeps
// its own bytes. Another is named by its short (8.3) form where the volume keeps short names
// (the system volume, where profiles lie, does by default). Where it keeps none, nothing in the
// console's code page can name the folder: the launcher then starts the shortcut beside it,
// which holds the target in UTF-16, through "%~dp0", the batch file's own folder, which the
// interpreter expands in UTF-16 after it has read the line.
FolderSpelling SpellFolder(const Text& folder) {
  const std::string_view text = folder.OrEmpty();
  if (platform::IsCodePage936Text(text)) {
    std::string escaped = WithPercentDoubled(text);
    const bool quoted = NeedsQuotes(escaped);
    return FolderSpelling{std::move(escaped), quoted};
  }
  if (const auto short_path = platform::ShortPath(folder.Get());
      short_path && platform::IsCodePage936Text(*short_path)) {
    std::string escaped = WithPercentDoubled(*short_path);
    const bool quoted = NeedsQuotes(escaped);
    return FolderSpelling{std::move(escaped), quoted};
  }
  return FolderSpelling{"", true, true};
}

// "start " + folder + "\Velomark" + version + ".exe"; with an empty window title and the path in
// quotes when the folder needs them. Or the shortcut: "start "" "%~dp0VelomarkV" + version +
// ".lnk"".
Text LauncherLine(const FolderSpelling& folder, const Text& version_text) {
  if (folder.through_shortcut) {
    return ConcatText({"start \"\" \"%~dp0", kProductName, "V", version_text, ".lnk\""});
  }
  if (folder.quoted) {
    return ConcatText(
        {"start \"\" \"", folder.text.c_str(), "\\", kProductName, version_text, ".exe\""});
  }
  return ConcatText({"start ", folder.text.c_str(), "\\", kProductName, version_text, ".exe"});
}

}  // namespace

bool RunScriptStep(ObtainInstallFolder obtain_install_folder, const Text& version_text) {
  // Without the desktop folder the launcher would land beside the setup program.
  Text desktop = GetSpecialFolder(kDesktopFolder);
  if (desktop.IsNull()) return false;
  Text script_file = ConcatText({desktop, kProductName, "V", version_text, ".bat"});
  ReleaseText(desktop);

  Text folder = obtain_install_folder();
  const FolderSpelling spelling = SpellFolder(folder);
  ReleaseText(folder);
  Text line = LauncherLine(spelling, version_text);

  ByteBlock bytes = TextToBytes(line);
  ReleaseText(line);

  const ByteBlock empty = bytes.IsNull() ? ByteBlock::Empty() : ByteBlock();
  const int written =
      WriteBytesToFile(script_file.OrEmpty(), {bytes.IsNull() ? empty.View() : bytes.View()});

  ReleaseText(script_file);
  ReleaseBlock(bytes);
  return written == 1;
}

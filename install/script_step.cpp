#include "install/script_step.h"

#include <string>
#include <string_view>

#include "common/byte_block.h"
#include "common/gbk.h"
#include "common/special_folder.h"
#include "install/text_to_bytes.h"
#include "install/write_bytes_to_file.h"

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
// below every second byte of a GBK character.)
std::string WithPercentDoubled(std::string_view folder) {
  std::string escaped;
  escaped.reserve(folder.size());
  for (const char c : folder) {
    escaped.push_back(c);
    if (c == '%') escaped.push_back('%');
  }
  return escaped;
}

// "start " + folder + "\Velomark" + version + ".exe"; with an empty window title and the path in
// quotes when the folder needs them.
Text LauncherLine(const Text& folder, const Text& version_text) {
  const std::string escaped = WithPercentDoubled(folder.OrEmpty());
  if (NeedsQuotes(escaped)) {
    return ConcatText({"start \"\" \"", escaped.c_str(), "\\Velomark", version_text, ".exe\""});
  }
  return ConcatText({"start ", escaped.c_str(), "\\Velomark", version_text, ".exe"});
}

}  // namespace

void RunScriptStep(ObtainInstallFolder obtain_install_folder, const Text& version_text) {
  Text desktop = GetSpecialFolder(kDesktopFolder);
  Text script_file = ConcatText({desktop, "VelomarkV", version_text, ".bat"});
  ReleaseText(desktop);

  Text folder = obtain_install_folder();
  Text line = LauncherLine(folder, version_text);
  ReleaseText(folder);

  ByteBlock bytes = TextToBytes(line);
  ReleaseText(line);

  const ByteBlock empty = bytes.IsNull() ? ByteBlock::Empty() : ByteBlock();
  WriteBytesToFile(script_file.OrEmpty(), {bytes.IsNull() ? empty.View() : bytes.View()});

  ReleaseText(script_file);
  ReleaseBlock(bytes);
}

#include "install/member_path.h"

#include <algorithm>
#include <string>

#include "common/gbk.h"
#include "install/path_text.h"

namespace {

// "..", and what Windows trims to it: a level of dots and spaces only, with two dots or more.
bool LeadsUpward(std::string_view level) {
  const bool dots_and_spaces =
      std::all_of(level.begin(), level.end(), [](char c) { return c == '.' || c == ' '; });
  return dots_and_spaces && std::count(level.begin(), level.end(), '.') >= 2;
}

// The superscript digits, which Windows counts as digits after COM and LPT: GB18030's four-byte
// codes of U+00B9, U+00B2 and U+00B3 (GBK has none of them).
bool IsSuperscriptDigit(std::string_view code) {
  return code == "\x81\x30\x86\x31" || code == "\x81\x30\x85\x35" || code == "\x81\x30\x85\x36";
}

// A name Windows reads as a device, whatever the extension: CON, PRN, AUX, NUL, CONIN$, CONOUT$,
// COM1 to COM9 and LPT1 to LPT9 (the digit also a superscript ¹, ² or ³), in any case. The
// Windows file layer refuses the same names, so an archive gives one result on every system.
bool IsDeviceName(std::string_view level) {
  std::string_view base = level.substr(0, level.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$") {
    return true;
  }
  if (!upper.starts_with("COM") && !upper.starts_with("LPT")) return false;
  const std::string_view digit = std::string_view(upper).substr(3);
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || IsSuperscriptDigit(digit);
}

// A character Windows never allows in a name: < > " | ? *, ':' and the control characters. Only
// a character's first byte is looked at: '|' may be the second byte of a GBK character.
bool HoldsAForbiddenCharacter(std::string_view level) {
  for (std::size_t at = 0; at < level.size(); at += GbkCharacterLength(level, at)) {
    const auto c = static_cast<unsigned char>(level[at]);
    if (c < 0x20 ||
        std::string_view("<>\"|?*:").find(static_cast<char>(c)) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// Whether every byte above ASCII belongs to a whole code: 0x80 (the euro sign, as in code page
// 936), a lead byte 81-FE with a byte 40-7E or 80-FE after it, or GB18030's four-byte form.
bool IsWellFormed(std::string_view name) {
  const auto byte = [name](std::size_t at) { return static_cast<unsigned char>(name[at]); };
  for (std::size_t at = 0; at < name.size();) {
    const unsigned char first = byte(at);
    if (first <= 0x80) {
      at += 1;
      continue;
    }
    if (first == 0xFF || at + 1 >= name.size()) return false;
    const std::size_t length = GbkCharacterLength(name, at);
    const unsigned char second = byte(at + 1);
    if (length == 2 && (second < 0x40 || second == 0x7F || second == 0xFF)) return false;
    at += length;
  }
  return true;
}

// The faults of one level. "." has none: it is the folder itself.
unsigned LevelFaults(std::string_view level) {
  if (level.empty() || level == ".") return 0;
  unsigned faults = 0;
  if (LeadsUpward(level)) return kNameUpward;
  if (IsDeviceName(level)) faults |= kNameDevice;
  if (HoldsAForbiddenCharacter(level)) faults |= kNameForbiddenCharacter;
  if (level.back() == '.' || level.back() == ' ') faults |= kNameTrimmedEnd;
  return faults;
}

}  // namespace

std::optional<std::string> RootFolder(std::string_view destination) {
  std::string root(destination);
  if (!EndsWithSeparator(root)) root.push_back('\\');
  if (root.size() > kMaxPathBytes) return std::nullopt;
  return root;
}

unsigned NameFaults(std::string_view name) {
  unsigned faults = IsWellFormed(name) ? 0u : static_cast<unsigned>(kNameMalformed);
  if (name.find('\0') != std::string_view::npos) faults |= kNameForbiddenCharacter;
  if (!name.empty() && IsSeparator(name.front())) faults |= kNameAbsolute;
  if (name.size() >= 2 && name[1] == ':') faults |= kNameAbsolute;
  std::size_t level_start = 0;
  ForEachSeparator(name, [&](std::size_t at) {
    faults |= LevelFaults(name.substr(level_start, at - level_start));
    level_start = at + 1;
  });
  return faults | LevelFaults(name.substr(level_start));
}

std::optional<std::string> MemberOutputPath(std::string_view root_folder, std::string_view name) {
  if (name.size() > kMaxPathBytes || !IsSafeMemberName(name)) return std::nullopt;
  std::string path(root_folder);
  path.append(name);
  // Byte by byte is safe for GBK: '/' (0x2F) is never the second byte of a character.
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(root_folder.size()), path.end(), '/',
               '\\');
  if (path.size() > kMaxPathBytes) return std::nullopt;
  return path;
}

#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the members of an archive go.

// The destination folder with a '\' after it (none when it already ends in a separator), or
// nothing when that is longer than a path may be.
std::optional<std::string> RootFolder(std::string_view destination);

// What can make a member name unsafe: whatever would take its member outside the folder it is
// extracted to, or store it under another name than it has, on some system. The rule is Windows'
// on every system, so that an archive installs on Linux only where it installs on Windows.
// Characters are found GBK-aware, as the file system will find them.
enum NameFault : unsigned {
  kNameMalformed = 1u << 0,  // a lead byte followed by a byte that can't follow it, or at the end
  kNameAbsolute = 1u << 1,   // starts with a separator or a drive ("C:")
  kNameUpward = 1u << 2,     // a level of dots and spaces with two dots or more ("..", ". .")
  // A level that Windows reads as a device: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9, LPT1-9
  // and COM or LPT with a superscript ¹ ² ³, with or without an extension, in any case.
  kNameDevice = 1u << 3,
  // A character no Windows name may hold: NUL, ':' (a stream or a drive), < > " | ? * and the
  // control characters.
  kNameForbiddenCharacter = 1u << 4,
  kNameTrimmedEnd = 1u << 5,  // a level ending in a dot or a space, which Windows trims
};

// Every fault of `name`, or 0 for a safe name.
unsigned NameFaults(std::string_view name);

// Whether a member name keeps its member inside its folder under its own name everywhere.
inline bool IsSafeMemberName(std::string_view name) {
  return NameFaults(name) == 0;
}

// The output path of a member: the root folder, then the name with every '/' turned into '\'.
// Nothing when the name is unsafe, or the name or the path is longer than a path may be.
std::optional<std::string> MemberOutputPath(std::string_view root_folder, std::string_view name);

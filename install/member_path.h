#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the members of an archive go.

// The destination folder with a '\' after it (none when it already ends in a separator), or
// nothing when that is longer than a path may be.
std::optional<std::string> RootFolder(std::string_view destination);

// Whether a member name keeps its member inside the folder it is extracted to, under the name it
// has on every system. Refused: a name that starts with a separator or a drive ("C:"), that holds
// a NUL byte, or that has a level made of dots and spaces with two dots or more ("..", and "...",
// ". ." which Windows reads as ".."); a level that Windows reads as a device (CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM1-9, LPT1-9 and COM or LPT with a superscript ¹ ² ³, with or without an
// extension), that holds ':' (a stream or a drive) or a character Windows forbids in a name
// (< > " | ? * and the control characters), or that ends in a dot or a space (which Windows
// trims). The rule is Windows' on every system, so that an archive installs on Linux only where it
// installs on Windows. Characters are found GBK-aware, as the file system will find them.
bool IsSafeMemberName(std::string_view name);

// The output path of a member: the root folder, then the name with every '/' turned into '\'.
// Nothing when the name is unsafe, or the name or the path is longer than a path may be.
std::optional<std::string> MemberOutputPath(std::string_view root_folder, std::string_view name);

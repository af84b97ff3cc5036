#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// The fields of a shell link (a Windows .lnk file) as the program's texts: GBK bytes, with
// GB18030's codes for what GBK lacks.
struct ShellLinkFields {
  std::string_view target;             // the link target's full path
  std::string_view description;        // shown to the user as the link's comment
  std::string_view arguments;          // passed to the target when it starts
  std::string_view working_directory;  // the current folder the target starts in
  std::uint32_t show_command = 1;      // SW_SHOWNORMAL unless set
};

// The bytes of a shell link file holding the fields, in the published shell link binary format:
// a header, the link information with the target as its local base path, the non-empty strings
// and the terminal block. Nothing comes back when a string is too long for the format.
std::optional<std::vector<unsigned char>> SerializeShellLink(const ShellLinkFields& fields);

}  // namespace platform

#pragma once

#include <cstdint>

#include "platform/files.h"

// What a member's 32-bit external attributes say. The low byte holds MS-DOS attributes; archives
// made on Unix keep the file mode in the upper 16 bits.

// Bit 4 (MS-DOS directory) or bit 30 (the Unix directory bit, 040000 << 16).
constexpr bool IsFolderMember(std::uint32_t external) noexcept {
  return (external & (1u << 4)) != 0 || (external & (1u << 30)) != 0;
}

// The attributes a member's file is created with: its archive, hidden and system bits. It is
// never created read-only, even when the member says so (the Unix owner-write bit clear, or the
// MS-DOS read-only bit set): a file cut short by a failure or by the end of the process would
// otherwise stay read-only and refuse every later installation into the folder. A complete file
// is set to normal attributes in any case.
constexpr std::uint32_t CreationAttributes(std::uint32_t external) noexcept {
  std::uint32_t attributes = platform::kAttributeNormal;
  if (IsFolderMember(external)) attributes |= platform::kAttributeDirectory;
  if (external & (1u << 5)) attributes |= platform::kAttributeArchive;
  if (external & (1u << 1)) attributes |= platform::kAttributeHidden;
  if (external & (1u << 2)) attributes |= platform::kAttributeSystem;
  return attributes;
}

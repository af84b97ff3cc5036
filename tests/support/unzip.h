#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "tests/support/host_command.h"

namespace test_support {

// What Info-ZIP unzip makes of a member: the independent reader that written files are checked
// against. The build machine's unzip, from Windows tests too. Nothing when unzip fails (a member
// it can't read, or none of that name), which no file's bytes equal, empty ones included.
inline std::optional<std::string> Unzip(const std::filesystem::path& archive,
                                        const std::string& member) {
  HostCommandResult result =
      RunHostCommand({"unzip", "-p", HostPath(archive), member}, StandardError::kDropped);
  if (result.exit_status != 0) return std::nullopt;
  return std::move(result.output);
}

}  // namespace test_support

#pragma once

#include <filesystem>
#include <string>

#include "tests/support/host_command.h"

namespace test_support {

// What Info-ZIP unzip makes of a member: the independent reader that written files are checked
// against. The build machine's unzip, from Windows tests too.
inline std::string Unzip(const std::filesystem::path& archive, const std::string& member) {
  return RunHostCommand({"unzip", "-p", HostPath(archive), member}, StandardError::kDropped).output;
}

}  // namespace test_support

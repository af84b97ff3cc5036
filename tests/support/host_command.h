#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Programs of the build machine (lnkinfo, unzip), the independent readers that the tests check
// written files with, run from a test on Linux or from a Windows test under Wine.
namespace test_support {

struct HostCommandResult {
  int exit_status = -1;  // the program's exit code; -1 when it didn't run or end
  std::string output;
};

// What becomes of the program's standard error: part of the output, or dropped.
enum class StandardError { kInOutput, kDropped };

// Runs the program named by the first argument, with the others, from the root folder.
HostCommandResult RunHostCommand(const std::vector<std::string>& arguments,
                                 StandardError standard_error);

// A file of the build machine (a source or a build product) as this program names it: under
// Wine, the Windows path in front of the Unix one.
std::filesystem::path BuildMachinePath(const std::string& unix_path);

// The path as the build machine's programs name it, in UTF-8: under Wine, the Unix path behind
// the Windows one.
std::string HostPath(const std::filesystem::path& path);

}  // namespace test_support

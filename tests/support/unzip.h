#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace test_support {

// What Info-ZIP unzip makes of a member: the independent reader that written files are checked
// against.
inline std::string Unzip(const std::filesystem::path& archive, const std::string& member) {
  const std::string command = "unzip -p '" + archive.string() + "' '" + member + "' 2>/dev/null";
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      output.append(buffer, count);
    }
    pclose(pipe);
  }
  return output;
}

}  // namespace test_support

#pragma once

#include <cstdint>
#include <filesystem>

namespace powercut {

// The file that tells how many changes were made and whether the machine is on:
//   ops N
//   state on|off
// It is replaced whole by a rename, so that a reader never finds it half written.
class StatusFile {
 public:
  explicit StatusFile(std::filesystem::path path) : path_(std::move(path)) {}
  void Write(std::uint64_t changes, bool on) const;

 private:
  std::filesystem::path path_;
};

}  // namespace powercut

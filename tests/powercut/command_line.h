#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "machine.h"

namespace powercut {

struct Settings {
  std::filesystem::path mount_point;
  AutomaticCut automatic;
  std::filesystem::path control;  // empty: none
  std::filesystem::path status;   // empty: none
};

inline constexpr const char* kUsage =
    "usage: powercut-fs MOUNTPOINT [--cut-at N] [--names keep|drop] [--control FIFO]"
    " [--status FILE]";

// The settings, or why the arguments give none.
std::optional<Settings> ParseCommandLine(int argc, const char* const argv[], std::string& error);

}  // namespace powercut

/*
 * Reads the arguments once from left to right into a Settings value. The first bad argument ends
 * the reading with a message in `error` and no settings; on success `error` is left as it was. An
 * option takes the argument after it as its value, and when an option is repeated the last one
 * counts.
 */
#include "command_line.h"

#include <charconv>
#include <string_view>

namespace powercut {

std::optional<Settings> ParseCommandLine(int argc, const char* const argv[], std::string& error) {
  Settings settings;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (!argument.starts_with("-")) {
      if (!settings.mount_point.empty()) {
        error = "more than one mount point";
        return std::nullopt;
      }
      // Made absolute against the current folder of this moment, so a later change of folder can't
      // move it.
      settings.mount_point = std::filesystem::absolute(argument);
      continue;
    }
    // Checked before the option's name, so an unknown option in last place is also reported as
    // lacking a value.
    if (index + 1 == argc) {
      error = std::string(argument) + " needs a value";
      return std::nullopt;
    }
    const std::string_view value = argv[++index];
    if (argument == "--cut-at") {
      const auto [end, failure] =
          std::from_chars(value.data(), value.data() + value.size(), settings.automatic.at);
      // Both tests are needed: for "12x" from_chars succeeds with 12 and stops at the x, which
      // only the comparison of `end` notices.
      if (failure != std::errc{} || end != value.data() + value.size()) {
        error = "--cut-at wants a count, not " + std::string(value);
        return std::nullopt;
      }
    } else if (argument == "--names") {
      if (value != "keep" && value != "drop") {
        error = "--names wants keep or drop, not " + std::string(value);
        return std::nullopt;
      }
      settings.automatic.names = value == "keep" ? Names::kKeep : Names::kDrop;
    } else if (argument == "--control") {
      settings.control = std::filesystem::absolute(value);
    } else if (argument == "--status") {
      settings.status = std::filesystem::absolute(value);
    } else {
      error = "unknown option " + std::string(argument);
      return std::nullopt;
    }
  }
  if (settings.mount_point.empty()) {
    error = "no mount point";
    return std::nullopt;
  }
  return settings;
}

}  // namespace powercut

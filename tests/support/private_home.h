#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace test_support {

// A home of its own for the length of a test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR point into a fresh temporary folder, with an empty
// desktop and a private runtime folder, so the program's special folders land there. The
// variables are restored when it goes.
class PrivateHome {
 public:
  PrivateHome() {
    Point("HOME", Home());
    Point("XDG_CONFIG_HOME", Home() / ".config");
    Point("XDG_DATA_HOME", DataHome());
    Point("XDG_CACHE_HOME", Home() / ".cache");
    Point("XDG_RUNTIME_DIR", Runtime());
    Point("TMPDIR", Temporary());
    for (const auto& folder : {Desktop(), DataHome(), Temporary(), Runtime()}) {
      std::filesystem::create_directories(folder);
    }
    std::filesystem::permissions(Runtime(), std::filesystem::perms::owner_all);
  }
  ~PrivateHome() {
    for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
      if (saved->second) {
        setenv(saved->first.c_str(), saved->second->c_str(), 1);
      } else {
        unsetenv(saved->first.c_str());
      }
    }
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  // The temporary folder that holds everything, for a test's own files.
  const std::filesystem::path& Root() const { return folder_.Path(); }
  std::filesystem::path Home() const { return Root() / "home"; }
  std::filesystem::path Desktop() const { return Home() / "Desktop"; }
  std::filesystem::path DataHome() const { return Home() / ".local/share"; }
  std::filesystem::path Temporary() const { return Root() / "tmp"; }
  // The user's runtime folder, which the program takes as its temporary-files folder.
  std::filesystem::path Runtime() const { return Root() / "runtime"; }

  // Points a variable elsewhere, or unsets it (nullptr), until the home goes.
  void Set(const char* name, const char* value) {
    Point(name, value == nullptr ? std::filesystem::path() : std::filesystem::path(value));
    if (value == nullptr) unsetenv(name);
  }

 private:
  void Point(const char* name, const std::filesystem::path& path) {
    const char* old = getenv(name);
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, path.c_str(), 1);
  }

  TemporaryFolder folder_;  // made before TMPDIR points into it
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace test_support

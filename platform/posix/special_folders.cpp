#include "platform/system_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "platform/text_codec.h"

namespace platform {
namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> HomeFolder() {
  if (auto home = Environment("HOME")) return home;
  const passwd* entry = getpwuid(getuid());
  if (entry == nullptr || entry->pw_dir == nullptr || *entry->pw_dir == '\0') return std::nullopt;
  return std::string(entry->pw_dir);
}

// An XDG base folder: the variable when it holds an absolute path, else home + fallback.
std::optional<std::string> XdgBase(const char* variable, std::string_view fallback) {
  if (auto value = Environment(variable); value && value->front() == '/') return value;
  auto home = HomeFolder();
  if (!home) return std::nullopt;
  return *home + "/" + std::string(fallback);
}

// XDG_DESKTOP_DIR from user-dirs.dirs: a line XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute
// path; the desktop is $HOME/Desktop when the file says nothing.
std::optional<std::string> DesktopFolder() {
  auto home = HomeFolder();
  if (!home) return std::nullopt;
  if (auto config = XdgBase("XDG_CONFIG_HOME", ".config")) {
    std::ifstream dirs(*config + "/user-dirs.dirs");
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=\"";
    for (std::string line; std::getline(dirs, line);) {
      if (!line.starts_with(kKey) || !line.ends_with('"')) continue;
      std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
      if (value.starts_with("$HOME")) value = *home + value.substr(5);
      if (value.starts_with('/')) return value;
    }
  }
  return *home + "/Desktop";
}

// A folder of the current user's own: created 0700 when missing; refused when it is not a folder
// or someone else's.
bool IsOwnFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat status {};
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid();
}

// The same, and private: no symbolic link, and no access for anyone else.
bool IsPrivateFolder(const std::string& folder) {
  if (!IsOwnFolder(folder)) return false;
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  return (status.st_mode & 0077) == 0 || chmod(folder.c_str(), 0700) == 0;
}

// The temporary-files folder, private to the user: the runtime folder, which the system makes
// private to the user; without one, a folder of the user's cache. A folder in the shared /tmp
// would have a name that another user could take first.
std::optional<std::string> PrivateTemporaryFolder() {
  if (auto runtime = Environment("XDG_RUNTIME_DIR"); runtime && runtime->front() == '/') {
    if (IsOwnFolder(*runtime)) return runtime;
    return std::nullopt;
  }
  auto cache = XdgBase("XDG_CACHE_HOME", ".cache");
  if (!cache || !IsOwnFolder(*cache)) return std::nullopt;
  std::string folder = *cache + "/velomark-setup";
  if (!IsPrivateFolder(folder)) return std::nullopt;
  return folder;
}

// The GBK bytes of a UTF-8 path the system gave.
std::optional<std::string> InGbk(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  return Utf8ToGbk(*path);
}

}  // namespace

std::optional<std::string> SystemDesktopFolder() {
  return InGbk(DesktopFolder());
}

std::optional<std::string> SystemApplicationDataFolder() {
  return InGbk(XdgBase("XDG_DATA_HOME", ".local/share"));
}

std::optional<std::string> SystemTemporaryFolder() {
  return InGbk(PrivateTemporaryFolder());
}

}  // namespace platform

#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/temporary_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace test_support {

// A home of its own for the length of a test, so the program's special folders land in a fresh
// temporary folder, with an empty desktop; everything is put back when it goes.
// On Linux: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR, with
// a private runtime folder. On Windows: the user's Desktop and AppData shell folders (the
// registry's User Shell Folders, as folder redirection sets them) and TMP and TEMP.
class PrivateHome {
 public:
  // The home folder takes the given name inside the fresh temporary folder.
  explicit PrivateHome(std::u8string_view home_name = u8"home");
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  // The temporary folder that holds everything, for a test's own files.
  const std::filesystem::path& Root() const { return folder_.Path(); }
  std::filesystem::path Home() const { return Root() / home_name_; }
  std::filesystem::path Desktop() const { return Home() / "Desktop"; }
  // The user's application data (special folder 8).
  std::filesystem::path DataHome() const { return Home() / kDataHome; }
  std::filesystem::path Temporary() const { return Root() / "tmp"; }
  // The user's runtime folder, which the program takes as its temporary-files folder on Linux.
  std::filesystem::path Runtime() const { return Root() / "runtime"; }
  // The folder the program takes as its temporary-files folder (special folder 11): the runtime
  // folder on Linux, TMP on Windows.
  std::filesystem::path ProgramTemporaryFolder() const {
    return kOnWindows ? Temporary() : Runtime();
  }

  // Points a variable elsewhere, or unsets it (nullptr), until the home goes.
  void Set(const char* name, const char* value) {
    saved_.emplace_back(name, Variable(name));
    SetVariable(name, value != nullptr ? std::optional<Value>(std::filesystem::path(value).native())
                                       : std::nullopt);
  }
  // Points a variable at a path, whatever its characters, until the home goes.
  void Point(const char* name, const std::filesystem::path& path) {
    saved_.emplace_back(name, Variable(name));
    SetVariable(name, path.native());
  }

  // Moves the program's temporary-files folder into the home, as a profile keeps it.
  void KeepTemporaryFilesInTheHome() {
    const std::filesystem::path folder = Home() / "Temp";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    if (kOnWindows) {
      Point("TMP", folder);
      Point("TEMP", folder);
    } else {
      Point("XDG_RUNTIME_DIR", folder);
    }
  }

 private:
  // A variable's value in the system's own characters: UTF-16 on Windows.
  using Value = std::filesystem::path::string_type;
  static std::optional<Value> Variable(const std::string& name);
  static void SetVariable(const std::string& name, const std::optional<Value>& value);

#ifdef _WIN32
  static constexpr bool kOnWindows = true;
  static constexpr const char* kDataHome = "AppData/Roaming";

  // One value of HKCU\...\Explorer\User Shell Folders, as it was before the test.
  class SavedShellFolder;
  void PointShellFolder(const wchar_t* name, const std::filesystem::path& folder);
  std::vector<SavedShellFolder> saved_folders_;
#else
  static constexpr bool kOnWindows = false;
  static constexpr const char* kDataHome = ".local/share";
#endif

  TemporaryFolder folder_;  // made before TMPDIR points into it
  std::filesystem::path home_name_;
  std::vector<std::pair<std::string, std::optional<Value>>> saved_;
};

#ifdef _WIN32

class PrivateHome::SavedShellFolder {
 public:
  static constexpr const wchar_t* kKey =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

  explicit SavedShellFolder(const wchar_t* name) : name_(name) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type_, nullptr,
                     &size) != ERROR_SUCCESS) {
      return;
    }
    data_.resize(size);
    present_ = RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type_,
                            data_.data(), &size) == ERROR_SUCCESS;
    data_.resize(size);
  }
  void Restore() const {
    if (present_) {
      RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name_, type_, data_.data(),
                      static_cast<DWORD>(data_.size()));
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, name_);
    }
  }

 private:
  const wchar_t* name_;
  bool present_ = false;
  DWORD type_ = 0;
  std::vector<unsigned char> data_;
};

inline PrivateHome::PrivateHome(std::u8string_view home_name) : home_name_(home_name) {
  PointShellFolder(L"Desktop", Desktop());
  PointShellFolder(L"AppData", DataHome());
  Point("TMP", Temporary());
  Point("TEMP", Temporary());
  for (const auto& folder : {Desktop(), DataHome(), Temporary()}) {
    std::filesystem::create_directories(folder);
  }
}

inline PrivateHome::~PrivateHome() {
  for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
    SetVariable(saved->first, saved->second);
  }
  for (auto saved = saved_folders_.rbegin(); saved != saved_folders_.rend(); ++saved) {
    saved->Restore();
  }
}

inline void PrivateHome::PointShellFolder(const wchar_t* name,
                                          const std::filesystem::path& folder) {
  saved_folders_.emplace_back(name);
  const std::wstring value = folder.wstring();
  RegSetKeyValueW(HKEY_CURRENT_USER, SavedShellFolder::kKey, name, REG_EXPAND_SZ, value.c_str(),
                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// The process's own environment, which GetTempPathW reads.
inline std::optional<PrivateHome::Value> PrivateHome::Variable(const std::string& name) {
  const std::wstring wide_name(name.begin(), name.end());  // the names are ASCII
  std::wstring value(32768, L'\0');
  const DWORD length =
      GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size()) return std::nullopt;
  value.resize(length);
  return value;
}

inline void PrivateHome::SetVariable(const std::string& name, const std::optional<Value>& value) {
  const std::wstring wide_name(name.begin(), name.end());
  SetEnvironmentVariableW(wide_name.c_str(), value ? value->c_str() : nullptr);
}

#else

inline PrivateHome::PrivateHome(std::u8string_view home_name) : home_name_(home_name) {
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

inline PrivateHome::~PrivateHome() {
  for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
    SetVariable(saved->first, saved->second);
  }
}

inline std::optional<PrivateHome::Value> PrivateHome::Variable(const std::string& name) {
  const char* value = getenv(name.c_str());
  return value != nullptr ? std::optional<Value>(value) : std::nullopt;
}

inline void PrivateHome::SetVariable(const std::string& name, const std::optional<Value>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

#endif

}  // namespace test_support

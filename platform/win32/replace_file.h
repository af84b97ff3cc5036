#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

// Replacing a file by a new one made beside it that takes its place by its own handle. Opening an
// existing name follows whatever stands there: a symbolic link's target, or a file that has other
// names (hard links), would be truncated and written. A rename replaces the name itself, a link
// included, and leaves what it led to as it was, on Windows and under Wine alike; done through
// the new file's handle, nothing is opened by name again, so nothing put at the name meanwhile is
// written instead, and the old file stays whole until the new one has taken its place. Until
// then the new file carries a delete disposition: one that never takes its place is gone when its
// handle closes, also when the process is ended. A holder of the old file (a scanner, a sync
// client, another copy, the running program itself) is waited out for a moment.
namespace platform::win32 {

// An open handle, closed when the object goes.
class Handle {
 public:
  explicit Handle(HANDLE handle) noexcept : handle_(handle) {}
  ~Handle() {
    if (IsOpen()) CloseHandle(handle_);
  }
  Handle(Handle&& other) noexcept : handle_(other.Release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      if (IsOpen()) CloseHandle(handle_);
      handle_ = other.Release();
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool IsOpen() const noexcept { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const noexcept { return handle_; }
  HANDLE Release() noexcept { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

// Removes the leftovers of ended copies from `folder` (a full path ending in '\\'), the first
// time it is asked for that folder, or every time when `again`.
void SweepLeftovers(const std::wstring& folder, bool again = false);

// A new empty file beside `path` (a full path), open for writing, unshared, with its delete
// disposition set; not open when a read-only file or a folder stands at `path` or the file can't
// be made. The folder is first swept of leftovers.
Handle CreateBeside(const std::wstring& path);

// Puts the new file of `file` (opened with DELETE access, its delete disposition set) at `path`,
// over whatever stands there, waiting out a holder of the old file for a moment. False when it
// can't: the file keeps its delete disposition.
bool TakePlace(HANDLE file, const std::wstring& path);

// The same for a file that `make(name)` writes under a name of its own beside `path` and closes:
// it is reopened by that name, flushed and put in place. False, and nothing left behind, when a
// read-only file stands at `path`, when `make` fails or when the file can't take its place.
bool ReplaceWithNew(const std::wstring& path, const std::function<bool(const std::wstring&)>& make);

// The handle `open` gives (a CreateFileW call), tried again for a moment while a holder refuses it
// (a sharing or a lock violation); INVALID_HANDLE_VALUE when it never gives one.
HANDLE OpenWaitingOutHolds(const std::function<HANDLE()>& open);

// GetFullPathNameW: `path` made absolute against the current directory, "." and ".." folded.
std::optional<std::wstring> FullWidePath(const std::wstring& path);

// `path` made full; where a name beside it could be longer than MAX_PATH, with the prefix that
// allows it.
std::optional<std::wstring> ExtendedFullPath(const std::wstring& path);

// Whether the refusal `error` of an operation on `path` comes from someone who holds the file
// (sharing and lock violations; access denied to a file that is neither read-only nor a folder and
// whose deletion the user may ask for: a running program's image, a file open without delete
// sharing) and is worth waiting out.
bool IsHeld(DWORD error, const std::wstring& path);

}  // namespace platform::win32

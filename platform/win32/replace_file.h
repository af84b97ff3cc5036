#pragma once

#include <functional>
#include <optional>
#include <string>

// Replacing a file by a new one made beside it and moved over its name. Opening an existing name
// follows whatever stands there: a symbolic link's target, or a file that has other names (hard
// links), would be truncated and written. A move replaces the name itself, a link included, and
// leaves what it led to as it was, on Windows and under Wine alike.
namespace platform::win32 {

// Makes the file at `path` (a full path) anew: `make(name)` writes it under a name of its own in
// the same folder, then it is moved over `path`. False, and nothing left behind, when a read-only
// file stands at `path`, when `make` fails or when the move does (a folder, or a file another
// handle holds, at `path`).
bool ReplaceWithNew(const std::wstring& path, const std::function<bool(const std::wstring&)>& make);

// GetFullPathNameW: `path` made absolute against the current directory, "." and ".." folded.
std::optional<std::wstring> FullWidePath(const std::wstring& path);

// `path` made full; where a name beside it could be longer than MAX_PATH, with the prefix that
// allows it.
std::optional<std::wstring> ExtendedFullPath(const std::wstring& path);

}  // namespace platform::win32

#include "platform/win32/replace_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/common/file_faults.h"
#include "platform/common/hold_wait.h"
#include "platform/common/leftovers.h"
#include "platform/win32/disk_calls.h"

namespace platform::win32 {
namespace {

std::wstring Widened(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? L"" : path.substr(0, separator + 1);
}

// A name in the folder of `path` that this process hasn't used: short, so that it fits wherever
// `path` does.
unsigned long ThisProcess() {
  return NewFileProcess(GetCurrentProcessId());
}

std::wstring NameBeside(const std::wstring& path) {
  return FolderOf(path) + Widened(NextNewFileName(ThisProcess()));
}

bool HasEnded(unsigned long process) {
  const Handle handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
  if (!handle.IsOpen()) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  return GetExitCodeProcess(handle.Get(), &code) && code != STILL_ACTIVE;
}

}  // namespace

// Leftovers of copies that have ended, and of an earlier process that had this one's number
// (numbers come round again); a file still held (a live copy's, this one's) refuses deletion.
void SweepLeftovers(const std::wstring& folder, bool again) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string key(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, key.data(), size, nullptr, nullptr);
  SweepOnce(key, again, [&folder] {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"~vm*.new").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      const std::wstring name = found.cFileName;
      if (name.find_first_not_of(L"~vm0123456789abcdef-.new") != std::wstring::npos) continue;
      const auto maker = MakerOfNewFile(std::string(name.begin(), name.end()));
      if (maker && (*maker == ThisProcess() || HasEnded(*maker))) {
        DeleteNamedFile((folder + name).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  });
}

namespace {

bool SetDeleteDisposition(HANDLE file, bool delete_it) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = delete_it ? TRUE : FALSE;
  return SetInformation(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// The system's own name of a full path, which a rename takes: \??\C:\..., \??\UNC\server\...
std::wstring NtName(const std::wstring& full) {
  if (full.starts_with(L"\\\\?\\")) return L"\\??\\" + full.substr(4);
  if (full.starts_with(L"\\\\")) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

bool RenameOver(HANDLE file, const std::wstring& path) {
  const std::wstring name = NtName(path);
  const std::size_t size =
      offsetof(FILE_RENAME_INFO, FileName) + (name.size() + 1) * sizeof(wchar_t);
  std::vector<std::uint64_t> storage((size + 7) / 8);  // aligned for the structure
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  return SetInformation(file, FileRenameInfo, info, static_cast<DWORD>(size));
}

bool IsReadOnlyOrFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

}  // namespace

bool IsHeld(DWORD error, const std::wstring& path) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
  if (error != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || IsReadOnlyOrFolder(attributes)) return false;
  // Whether the user may delete the file: asking for that with every sharing allowed is refused
  // for a missing permission only (or for a holder that shares no deletion).
  const Handle probe(CreateFileW(
      path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return probe.IsOpen() || GetLastError() != ERROR_ACCESS_DENIED;
}

Handle CreateBeside(const std::wstring& path) {
  // Windows refuses to replace a read-only file. The attribute is checked here as well, since
  // Wine keeps it as Unix permission bits, which don't stop a program that runs as root.
  if (IsReadOnlyOrFolder(GetFileAttributesW(path.c_str()))) return Handle(INVALID_HANDLE_VALUE);
  SweepLeftovers(FolderOf(path));
  // A name still taken (by an earlier process of this number whose file is held) is passed by.
  std::wstring made;
  Handle file(INVALID_HANDLE_VALUE);
  for (int tries = 0; tries < 16 && !file.IsOpen(); ++tries) {
    made = NameBeside(path);
    file = Handle(CreateFileForWriting(made.c_str(), GENERIC_WRITE | DELETE, 0, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL));
    if (!file.IsOpen() && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file.IsOpen() && !SetDeleteDisposition(file.Get(), true)) {
    CloseHandle(file.Release());
    DeleteNamedFile(made.c_str());  // without its disposition, the file would stay
    return Handle(INVALID_HANDLE_VALUE);
  }
  return file;
}

bool TakePlace(HANDLE file, const std::wstring& path) {
  return WaitOutHolds([file, &path] {
    // The disposition is lifted only for the rename: a file about to be deleted can't take a name.
    if (!SetDeleteDisposition(file, false)) return Attempt::kFailed;
    if (RenameOver(file, path)) return Attempt::kDone;
    const DWORD error = GetLastError();
    SetDeleteDisposition(file, true);
    return IsHeld(error, path) ? Attempt::kHeld : Attempt::kFailed;
  });
}

bool ReplaceWithNew(const std::wstring& path,
                    const std::function<bool(const std::wstring&)>& make) {
  if (IsReadOnlyOrFolder(GetFileAttributesW(path.c_str()))) return false;
  SweepLeftovers(FolderOf(path));
  const std::wstring made = NameBeside(path);
  if (!MayMakeFile() || !make(made)) {
    DeleteNamedFile(made.c_str());  // a file of ours, whatever `make` left of it
    return false;
  }
  // Held for the rest by its own handle: the name made is not used again. A scanner that looks
  // at the new file this moment is waited out like any other holder; one that never lets go
  // leaves the file to the next run's sweep.
  Handle file(OpenWaitingOutHolds([&made] {
    return CreateFileForWriting(made.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  }));
  if (file.IsOpen() && SetDeleteDisposition(file.Get(), true)) {
    return FlushFile(file.Get()) && TakePlace(file.Get(), path);  // closed, or else gone
  }
  if (file.IsOpen()) CloseHandle(file.Release());  // it shares no deletion
  DeleteNamedFile(made.c_str());
  return false;
}

HANDLE OpenWaitingOutHolds(const std::function<HANDLE()>& open) {
  HANDLE opened = INVALID_HANDLE_VALUE;
  WaitOutHolds([&open, &opened] {
    opened = open();
    if (opened != INVALID_HANDLE_VALUE) return Attempt::kDone;
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Attempt::kHeld
                                                                             : Attempt::kFailed;
  });
  return opened;
}

std::optional<std::wstring> FullWidePath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);  // the size it needs, its terminator included
  }
}

std::optional<std::wstring> ExtendedFullPath(const std::wstring& path) {
  std::optional<std::wstring> found = FullWidePath(path);
  if (!found) return std::nullopt;
  const std::wstring& full = *found;
  // The prefix only where a name beside it might not fit otherwise: some of the system's own
  // components (the shell's link object) take a plain path only.
  if (full.size() + 24 < MAX_PATH || full.starts_with(L"\\\\?\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // a share
  return L"\\\\?\\" + full;
}

}  // namespace platform::win32

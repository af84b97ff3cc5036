// Files and folders on Windows: platform/files.h maps straight onto the W functions, with the
// GBK paths converted through code page 936. A path that could reach a device is refused before
// it reaches the system.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/win32/device_names.h"
#include "platform/win32/disk_calls.h"
#include "platform/win32/replace_file.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// The path as the W functions take it: nothing for the empty path, bytes that aren't GBK, or a
// device.
std::optional<std::wstring> FilePath(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  std::optional<std::wstring> wide = GbkToWide(path);
  if (!wide || NamesADevice(*wide)) return std::nullopt;
  return wide;
}

HANDLE Win32Handle(NativeFile handle) {
  return reinterpret_cast<HANDLE>(handle);
}

NativeFile Native(HANDLE handle) {
  return reinterpret_cast<NativeFile>(handle);
}

// The attributes CreateFileW and SetFileAttributesW accept for a file; FILE_ATTRIBUTE_NORMAL
// counts only alone.
DWORD FileAttributes(std::uint32_t attributes) {
  const DWORD kept =
      attributes & (kAttributeReadOnly | kAttributeHidden | kAttributeSystem | kAttributeArchive);
  return kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
}

FILETIME ToFiletime(FileTime time) {
  const auto ticks = static_cast<std::uint64_t>(time.ticks);
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The full name a new file takes, with the prefix that lets a name beside it be long.
std::optional<std::wstring> FullTarget(const char* path) {
  const auto wide = FilePath(path);
  return wide ? win32::ExtendedFullPath(*wide) : std::nullopt;
}

// An open handle that isn't a disk file (a pipe, a console, a device) is closed at once.
File DiskFileOnly(HANDLE handle) {
  File file(Native(handle));
  if (!file.IsOpen() || !file.IsDiskFile()) return File();
  return file;
}

}  // namespace

bool PathExists(const char* path) {
  const auto wide = FilePath(path);
  return wide && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

FolderResult CreateFolder(const char* path) {
  const auto wide = FilePath(path);
  if (!wide) return FolderResult::kFailed;
  if (win32::MakeFolder(wide->c_str())) return FolderResult::kCreated;
  switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
      return FolderResult::kAlreadyExists;
    case ERROR_PATH_NOT_FOUND:
      return FolderResult::kPathNotFound;
    default:
      return FolderResult::kFailed;
  }
}

long long File::Read(void* buffer, std::size_t size) noexcept {
  const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
  DWORD count = 0;
  if (!ReadFile(Win32Handle(handle_), buffer, wanted, &count, nullptr)) return -1;
  return count;
}

bool File::Write(const void* data, std::size_t size) noexcept {
  constexpr std::size_t kMaxPiece = 1u << 30;
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const auto piece = static_cast<DWORD>(std::min(size, kMaxPiece));
    DWORD count = 0;
    if (!win32::WriteSome(Win32Handle(handle_), bytes, piece, &count) || count == 0) {
      return false;  // ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL ...
    }
    bytes += count;
    size -= count;
  }
  return true;
}

long long File::Seek(long long offset, From from) noexcept {
  const DWORD method = from == From::kBegin     ? FILE_BEGIN
                       : from == From::kCurrent ? FILE_CURRENT
                                                : FILE_END;
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(Win32Handle(handle_), distance, &position, method)) return -1;
  return position.QuadPart;
}

bool File::IsDiskFile() const noexcept {
  return GetFileType(Win32Handle(handle_)) == FILE_TYPE_DISK;
}

bool File::SetTimes(const FileTimes& times) noexcept {
  const FILETIME creation = ToFiletime(times.creation);
  const FILETIME last_access = ToFiletime(times.last_access);
  const FILETIME last_write = ToFiletime(times.last_write);
  // A null pointer leaves that time as it is.
  return win32::SetTimes(Win32Handle(handle_), times.creation.ticks != 0 ? &creation : nullptr,
                         times.last_access.ticks != 0 ? &last_access : nullptr,
                         times.last_write.ticks != 0 ? &last_write : nullptr) != 0;
}

bool File::Close() noexcept {
  if (!IsOpen()) return true;
  return CloseHandle(Win32Handle(std::exchange(handle_, kNoFile))) != 0;
}

// A holder that shares no reading (another copy writing the file, a scanner) is waited out for a
// moment.
File OpenExistingForReading(const char* path) {
  const auto wide = FilePath(path);
  if (!wide) return File();
  return DiskFileOnly(win32::OpenWaitingOutHolds([&wide] {
    return CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }));
}

bool NewFile::Write(const void* data, std::size_t size) noexcept {
  return file_.Write(data, size);
}

// The new file carries its delete disposition until it has taken its place: closed, it is gone.
void NewFile::Discard() noexcept {
  beside_.reset();
  file_.Close();
}

// Windows gives programs no flush of a whole volume short of an administrator's, and flushes a
// file at a time; each flush waits for the disk, and several waiting at once are written together.
bool NewFile::FlushTogether(std::span<NewFile>) noexcept {
  return false;
}
const std::size_t NewFile::kFlushesAtOnce = 8;

bool NewFile::FlushData() noexcept {
  if (!file_.IsOpen() || !beside_) return false;
  if (!win32::FlushFile(Win32Handle(file_.Handle()))) {
    Discard();
    return false;
  }
  return true;
}

// The attributes come last, through the handle: a read-only file can't carry the delete
// disposition that a file not yet in place has. Windows gives programs no flush of a folder's
// names.
bool NewFile::TakeName(std::string& folder, bool& at_name) {
  folder.clear();
  at_name = false;
  if (!file_.IsOpen() || !beside_) return false;
  const HANDLE handle = Win32Handle(file_.Handle());
  const auto target = FullTarget(beside_->target.c_str());  // as CreateAlways spelled it
  if (!target || !win32::TakePlace(handle, *target)) {
    Discard();
    return false;
  }
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FileAttributes(beside_->attributes);
  const std::optional<std::uint32_t> named_attributes = beside_->named_attributes;
  beside_.reset();  // at its name now
  at_name = true;
  if (named_attributes) {  // set as asked, even where they are already, and not checked
    basic.FileAttributes = FileAttributes(*named_attributes);
    win32::SetInformation(handle, FileBasicInfo, &basic, sizeof basic);
    return file_.Close();
  }
  // Attributes the new file has already (a new file is marked for archiving) are not set again:
  // some file systems can't change attributes at all (fusefat has no chmod).
  FILE_BASIC_INFO now{};
  const bool as_asked = basic.FileAttributes == FILE_ATTRIBUTE_NORMAL ||
                        (GetFileInformationByHandleEx(handle, FileBasicInfo, &now, sizeof now) &&
                         now.FileAttributes == basic.FileAttributes);
  const bool attributes_set =
      as_asked || win32::SetInformation(handle, FileBasicInfo, &basic, sizeof basic);
  return file_.Close() && attributes_set;
}

bool NewFile::FlushFolder(const std::string&) {
  return true;
}

void SweepLeftoversIn(const char* folder) {
  const auto full = FullTarget(folder);
  if (!full || full->empty()) return;
  win32::SweepLeftovers(full->ends_with(L'\\') ? *full : *full + L'\\', true);
}

// An existing name is never opened: a new empty file is made beside it, written through its own
// handle, and takes the name by that handle once it is whole (so a link at the name is replaced,
// never followed, and nothing put at the name meanwhile is written instead).
NewFile CreateAlways(const char* path, std::uint32_t attributes) {
  const auto full = FullTarget(path);
  if (!full) return NewFile();
  win32::Handle made = win32::CreateBeside(*full);
  if (!made.IsOpen()) return NewFile();
  File file = DiskFileOnly(made.Release());
  if (!file.IsOpen()) return NewFile();
  // No name of its own is needed: it takes its place by its handle.
  return NewFile(std::move(file), NewFile::Beside{path, "", attributes});
}

bool SetAttributes(const char* path, std::uint32_t attributes) {
  const auto wide = FilePath(path);
  return wide && win32::SetNamedAttributes(wide->c_str(), FileAttributes(attributes)) != 0;
}

std::optional<std::string> FullPath(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  const auto wide = GbkToWide(path);
  const auto full = wide ? win32::FullWidePath(*wide) : std::nullopt;
  if (!full) return std::nullopt;
  return WideToGbk(*full);
}

std::optional<std::string> ShortPath(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  const auto wide = GbkToWide(path);
  const auto full = wide ? win32::FullWidePath(*wide) : std::nullopt;
  if (!full) return std::nullopt;
  const DWORD needed = GetShortPathNameW(full->c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring short_path(needed, L'\0');
  const DWORD length = GetShortPathNameW(full->c_str(), short_path.data(), needed);
  if (length == 0 || length >= needed) return std::nullopt;
  short_path.resize(length);
  return WideToGbk(short_path);
}

std::optional<std::uint64_t> FreeBytes(const char* path) {
  const auto wide = FilePath(path);
  ULARGE_INTEGER available{};
  if (!wide || !GetDiskFreeSpaceExW(wide->c_str(), &available, nullptr, nullptr)) {
    return std::nullopt;
  }
  return available.QuadPart;
}

namespace {

// GetVolumePathNameW: the volume's root of a full path, with its separator. A share's root is
// its first two names, \\server\share\, whether or not the system can ask the server (Wine
// can't).
std::optional<std::wstring> WideVolumeRoot(const std::wstring& path) {
  const auto full = win32::FullWidePath(path);
  if (!full) return std::nullopt;
  if (full->starts_with(L"\\\\") && !full->starts_with(L"\\\\?\\") &&
      !full->starts_with(L"\\\\.\\")) {
    const std::size_t server_end = full->find(L'\\', 2);
    const std::size_t share_end =
        server_end == std::wstring::npos ? std::wstring::npos : full->find(L'\\', server_end + 1);
    if (server_end == std::wstring::npos || server_end == 2 || share_end == server_end + 1) {
      return std::nullopt;
    }
    return share_end == std::wstring::npos ? *full + L"\\" : full->substr(0, share_end + 1);
  }
  std::wstring root(full->size() + 2, L'\0');
  if (!GetVolumePathNameW(full->c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    return std::nullopt;
  }
  root.resize(wcslen(root.c_str()));
  return root;
}

}  // namespace

std::optional<std::string> VolumeOf(const char* path) {
  const auto wide = FilePath(path);
  if (!wide) return std::nullopt;
  // The volume's own name where it has one: serial numbers repeat on disks cloned from one image.
  if (const auto root = WideVolumeRoot(*wide)) {
    wchar_t name[MAX_PATH] = {};
    if (GetVolumeNameForVolumeMountPointW(root->c_str(), name, MAX_PATH)) {
      return WideToGbk(name);
    }
  }
  // No access asked for: the handle only answers questions; a folder needs backup semantics.
  const File file(
      Native(CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file.IsOpen() || !GetFileInformationByHandle(Win32Handle(file.Handle()), &information)) {
    return std::nullopt;
  }
  std::string serial = "serial ";
  for (int shift = 28; shift >= 0; shift -= 4) {
    serial.push_back("0123456789abcdef"[(information.dwVolumeSerialNumber >> shift) & 15]);
  }
  return serial;
}

std::optional<std::string> VolumeRoot(const char* path) {
  const auto wide = FilePath(path);
  const auto root = wide ? WideVolumeRoot(*wide) : std::nullopt;
  if (!root) return std::nullopt;
  return WideToGbk(*root);
}

std::optional<std::uint64_t> FileSize(const char* path) {
  const auto wide = FilePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!wide || !GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return std::nullopt;
  }
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace platform

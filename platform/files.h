#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/file_time.h"

// Files and folders with the Windows meanings the program relies on. Paths are GBK texts in
// which '\' and '/' both separate; a relative path resolves against the current directory.
namespace platform {

// Windows file attribute bits.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kAttributeSystem = 0x04;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;

// Whether anything (file or folder) exists at the path: _access(path, 0).
bool PathExists(const char* path);

// Creating one folder, one level only (CreateDirectoryA with its error codes). Where the system has
// a folder flush (Linux), the folder's name in its parent is flushed, also when it exists already
// (another copy may have just made it); a failed flush is kFailed.
enum class FolderResult {
  kCreated,
  kAlreadyExists,  // ERROR_ALREADY_EXISTS: something, folder or file, has that name
  kPathNotFound,   // ERROR_PATH_NOT_FOUND: the parent folder is missing
  kFailed,         // any other error
};
FolderResult CreateFolder(const char* path);

// The system's own handle of an open file, as an integer: a file descriptor on Linux, a HANDLE on
// Windows. kNoFile (-1, INVALID_HANDLE_VALUE there) stands for none.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

// An open file; closed when the object goes.
class File {
 public:
  File() = default;
  explicit File(NativeFile handle) noexcept : handle_(handle < 0 ? kNoFile : handle) {}
  File(File&& other) noexcept : handle_(std::exchange(other.handle_, kNoFile)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, kNoFile);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  bool IsOpen() const noexcept { return handle_ != kNoFile; }
  NativeFile Handle() const noexcept { return handle_; }
  // Reads up to `size` bytes: the count read, 0 at the end, -1 on an error.
  long long Read(void* buffer, std::size_t size) noexcept;
  // Writes all `size` bytes; false on any error (a full disk included).
  bool Write(const void* data, std::size_t size) noexcept;
  enum class From { kBegin, kCurrent, kEnd };
  // The new position, or -1.
  long long Seek(long long offset, From from) noexcept;
  // GetFileType reports a disk file.
  bool IsDiskFile() const noexcept;
  // SetFileTime; a zero time is left unchanged. A system without a creation time sets the others.
  bool SetTimes(const FileTimes& times) noexcept;
  // CloseHandle: false when the system reports an error on closing, which for a file written
  // through this handle means its data may not have been stored (network shares, quotas). True
  // when nothing was open.
  bool Close() noexcept;

 private:
  NativeFile handle_ = kNoFile;
};

// CreateFileA(path, read access, shared for reading, OPEN_EXISTING): not open on failure or for a
// folder. While it is open, no new file takes its name (it waits, and at worst fails).
File OpenExistingForReading(const char* path);

// A file made to replace whatever stands at its name (CreateFileA with CREATE_ALWAYS, made
// whole before it is seen): it is written beside the name and takes the name only in Place(),
// flushed to the disk first. Until then the name keeps what it had, whole, whatever happens: a
// failed write, a full disk, the process ended, the power cut. A file that never takes its place
// is removed when the object goes; one left by a process that was ended is swept by the next
// file made in that folder.
class NewFile {
 public:
  NewFile() = default;
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  bool IsOpen() const noexcept { return file_.IsOpen(); }
  // Writes all `size` bytes; false on any error (a full disk included). Where the system can, the
  // bytes start on their way to the disk at once, so that the flush before the name waits less.
  bool Write(const void* data, std::size_t size) noexcept;
  bool IsDiskFile() const noexcept { return file_.IsDiskFile(); }
  bool SetTimes(const FileTimes& times) noexcept { return file_.SetTimes(times); }
  // Flushes the file to the disk, puts it at its name by its own handle (a link at the name is
  // replaced, never followed; a holder of the old file is waited out for a moment) and closes it;
  // on Linux the folder is flushed too, so that the new name survives a power cut. True when the
  // file stands at its name, whole, and its name is flushed. False when any step failed: the name
  // then holds what it had (the new file removed), or, where only a step after the rename failed
  // (the folder's flush, the close, the attributes), the new file, whole but perhaps not yet
  // lasting through a power cut. Never a file in part.
  bool Place();
  // The attributes the file is to have once it stands at its name, as SetAttributes would set them
  // there, but through its own handle as it takes the name (one call instead of a look-up of the
  // name and a call on it). As with SetAttributes called after placing, a file system that can't
  // set them doesn't make placing fail.
  void SetAttributesOnceNamed(std::uint32_t attributes) noexcept {
    if (beside_) beside_->named_attributes = attributes;
  }

 private:
  // What the file needs until it has taken its place.
  struct Beside {
    std::string target;        // the name it takes, as CreateAlways was given it
    std::string made;          // its own name as the system spells it, where placing needs it
    std::uint32_t attributes;  // what it gets once placed, where it can't carry them before
    std::optional<std::uint32_t> named_attributes = std::nullopt;  // set once it is named
  };
  friend NewFile CreateAlways(const char* path, std::uint32_t attributes);
  friend bool PlaceTogether(std::span<NewFile> files, std::size_t* placed);
  NewFile(File file, Beside beside) noexcept : file_(std::move(file)), beside_(std::move(beside)) {}
  // Each system's own: removes the file that never took its place.
  void Discard() noexcept;
  // Each system's own, the halves of placing: the data sent to the disk (false removes the file),
  // then the flushed file put at its name and closed (false: see Place; `at_name` says whether it
  // took the name). `folder` receives the folder whose names must be flushed for the new name to
  // last, where the system has such a flush (Linux), else nothing.
  bool FlushData() noexcept;
  bool TakeName(std::string& folder, bool& at_name);
  // Each system's own: one flush that stands for the flushes of all the files, where the system
  // has one (false: each file must flush itself; no file is removed), and how many of the files'
  // own flushes are worth running at once.
  static bool FlushTogether(std::span<NewFile> files) noexcept;
  static const std::size_t kFlushesAtOnce;
  // Each system's own: the names of a folder sent to the disk.
  static bool FlushFolder(const std::string& folder);

  File file_;
  std::optional<Beside> beside_;
  std::uint64_t unhinted_ = 0;  // bytes written since the system was last told to write back
};

// Places new files together, as Place does each, but at the cost of a few flushes instead of one
// for each: every file's data is flushed (several at once, which the file system's journal
// commits together), then each takes its name in order, then each folder whose names changed is
// flushed once. True when every file stands at its name, whole, and every name is flushed. On
// false, the files before the first that failed stand at their names, the one that failed is as
// Place leaves it, and the rest never took their names (removed); `placed`, when given, receives
// how many files were put at their names.
bool PlaceTogether(std::span<NewFile> files, std::size_t* placed = nullptr);

// Removes from `folder` the files that copies of the program which have ended (killed, or cut off
// by a power cut) left beside names they were writing, unless something still holds them; a live
// copy's files are left alone. CreateAlways sweeps a folder the first time it makes a file there;
// an installation sweeps the folders it will write in before it measures their room, so that a
// leftover never counts as taken.
void SweepLeftoversIn(const char* folder);

// CreateFileA(path, write access, no sharing, CREATE_ALWAYS, attributes), made whole before it is
// seen: a new file beside the name, held exclusively, which replaces what stands at the name when
// it is placed. Not open on an existing read-only file, a folder, a missing parent folder or a
// name the file system refuses.
NewFile CreateAlways(const char* path, std::uint32_t attributes);

// While an object of this class lives, every wait for a holder on its thread (reading a file that
// another writes, placing a new file over one that something holds) draws from one bound: one
// installation stalls for at most that long in all, not that long for each of its files.
class SharedHoldBound {
 public:
  explicit SharedHoldBound(std::int64_t milliseconds);
  ~SharedHoldBound();
  SharedHoldBound(const SharedHoldBound&) = delete;
  SharedHoldBound& operator=(const SharedHoldBound&) = delete;

 private:
  std::int64_t left_nanoseconds_;
  std::int64_t* outer_;
};

// SetFileAttributesA.
bool SetAttributes(const char* path, std::uint32_t attributes);

// GetFullPathName: the path made absolute against the current directory, with "." and ".."
// folded and the system's own separator throughout. Works on the text alone: nothing needs to
// exist. Nothing for the empty path or one that can't be written in GBK.
std::optional<std::string> FullPath(const char* path);

// GetShortPathName: the short (8.3) form of an existing path, full, where its volume keeps short
// names; nothing where the system has none to give (Linux keeps none).
std::optional<std::string> ShortPath(const char* path);

// GetDiskFreeSpaceEx: the bytes the current user may still write on the volume that holds the
// existing folder `path`, or nothing when the system can't tell.
std::optional<std::uint64_t> FreeBytes(const char* path);

// The volume that holds the existing file or folder `path`: two paths on one volume give the
// same name (on Windows the volume's own name, \\?\Volume{...}\, where the system gives one: serial
// numbers repeat on cloned disks; the serial number for a share; the device on Linux). Nothing
// when the system can't tell.
std::optional<std::string> VolumeOf(const char* path);

// GetVolumePathName: the root of the volume that holds `path`, existing or not ("C:\",
// "\\server\share\", a mount point; "/" on Linux). Nothing when the system can't tell.
std::optional<std::string> VolumeRoot(const char* path);

// The size of the file at `path`; nothing when there is none, or a folder or a link is there.
std::optional<std::uint64_t> FileSize(const char* path);

}  // namespace platform

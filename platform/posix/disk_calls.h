#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

// The system calls of the Linux file layer that change what is on the disk. Each asks the test
// layer that may stand beneath the file layer (platform/common/file_faults.h) first, and fails as
// the system would (errno set) when it refuses.
namespace platform::posix {

// open(2); counted as the making of a file when it may create or write one.
int Open(const char* path, int flags, mode_t mode = 0);
// write(2) of some of `size` bytes.
ssize_t WriteSome(int descriptor, const void* data, std::size_t size);
// fsync(2): the data and the size of a file, or the names of a folder.
int Flush(int descriptor);
// What fsync answers where the file system offers no flush at all (the kernel's own answer then:
// pseudo file systems and a few special ones); nothing there could be flushed by any means, so it
// counts as flushed. Any other error (EIO, EROFS, EBADF ...) is a failed flush.
inline constexpr int kNoFlushHere = EINVAL;
// syncfs(2): everything on the file system that holds the open file.
int FlushFileSystem(int descriptor);
// The names in a folder sent to the disk (its fsync); true also where the file system has no flush
// (kNoFlushHere).
bool FlushFolder(const char* folder);
int Rename(const char* from, const char* to);
int Unlink(const char* path);
int MakeFolder(const char* path);
int SetTimes(int descriptor, const struct timespec times[2]);
int ChangeMode(const char* path, mode_t mode);

}  // namespace platform::posix

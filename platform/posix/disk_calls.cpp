#include "platform/posix/disk_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/common/file_faults.h"

namespace platform::posix {
namespace {

// What the test layer answers: run the operation, fail it (errno set as the system would), or
// report it done without running it.
enum class Answer { kRun, kFailed, kDone };
Answer Ask(FileOperation operation) {
  const FaultAnswer answer = FaultBefore(operation, {ENOSPC, EACCES, EIO, EINVAL});
  if (answer.error) {
    errno = static_cast<int>(*answer.error);
    return Answer::kFailed;
  }
  return answer.run ? Answer::kRun : Answer::kDone;
}

// False, with errno set as the system would, when the test layer refuses the operation.
bool Allowed(FileOperation operation) {
  return Ask(operation) != Answer::kFailed;
}

}  // namespace

int Open(const char* path, int flags, mode_t mode) {
  const bool makes = (flags & (O_CREAT | O_WRONLY | O_RDWR | O_TRUNC)) != 0;
  if (makes && !Allowed(FileOperation::kCreate)) return -1;
  return open(path, flags, mode);
}

ssize_t WriteSome(int descriptor, const void* data, std::size_t size) {
  if (!Allowed(FileOperation::kWrite)) return -1;
  return write(descriptor, data, size);
}

// A flush the test layer may refuse (-1, errno set) or answer at once (0).
template <typename Call>
int AskedFlush(const Call& call) {
  switch (Ask(FileOperation::kFlush)) {
    case Answer::kFailed:
      return -1;
    case Answer::kDone:
      return 0;
    case Answer::kRun:
      break;
  }
  return call();
}

int Flush(int descriptor) {
  return AskedFlush([descriptor] { return fsync(descriptor); });
}

int FlushFileSystem(int descriptor) {
  return AskedFlush([descriptor] { return syncfs(descriptor); });
}

bool FlushFolder(const char* folder) {
  const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool flushed = Flush(descriptor) == 0 || errno == kNoFlushHere;
  close(descriptor);
  return flushed;
}

int Rename(const char* from, const char* to) {
  if (!Allowed(FileOperation::kRename)) return -1;
  return rename(from, to);
}

int Unlink(const char* path) {
  if (!Allowed(FileOperation::kRemove)) return -1;
  return unlink(path);
}

int MakeFolder(const char* path) {
  if (!Allowed(FileOperation::kCreateFolder)) return -1;
  return mkdir(path, 0777);
}

int SetTimes(int descriptor, const struct timespec times[2]) {
  if (!Allowed(FileOperation::kSetTimes)) return -1;
  return futimens(descriptor, times);
}

int ChangeMode(const char* path, mode_t mode) {
  if (!Allowed(FileOperation::kSetAttributes)) return -1;
  return chmod(path, mode);
}

}  // namespace platform::posix

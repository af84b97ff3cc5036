/*
 * Puts a fault check in front of the Win32 calls that change the disk. Ask turns the test layer's
 * answer into run, failed or done, and Allowed narrows that to yes or no. A wrapper that goes
 * ahead passes its arguments and the system's result through unchanged, so callers handle a
 * refusal and a real failure by the same path.
 */
#include "platform/win32/disk_calls.h"

#include "platform/common/file_faults.h"

namespace platform::win32 {
namespace {

// What the test layer answers: run the operation, fail it (the last error set as the system
// would), or report it done without running it.
enum class Answer { kRun, kFailed, kDone };
Answer Ask(FileOperation operation) {
  const FaultAnswer answer = FaultBefore(
      operation, {ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_NOT_READY, ERROR_INVALID_FUNCTION});
  // An error is looked at before the run flag, so an answer that carries one fails whatever the
  // flag says.
  if (answer.error) {
    SetLastError(static_cast<DWORD>(*answer.error));
    return Answer::kFailed;
  }
  return answer.run ? Answer::kRun : Answer::kDone;
}

// False, with the last error set as the system would, when the test layer refuses the operation.
bool Allowed(FileOperation operation) {
  // kDone passes as well: callers of Allowed then still run the operation, and only FlushFile
  // skips it.
  return Ask(operation) != Answer::kFailed;
}

}  // namespace

HANDLE CreateFileForWriting(const wchar_t* path, DWORD access, DWORD sharing, DWORD disposition,
                            DWORD flags) {
  if (!Allowed(FileOperation::kCreate)) return INVALID_HANDLE_VALUE;
  return CreateFileW(path, access, sharing, nullptr, disposition, flags, nullptr);
}

// A refusal leaves *written untouched, so the caller sets it to zero first, as File::Write does.
BOOL WriteSome(HANDLE file, const void* data, DWORD size, DWORD* written) {
  if (!Allowed(FileOperation::kWrite)) return FALSE;
  return WriteFile(file, data, size, written, nullptr);
}

BOOL FlushFile(HANDLE file) {
  switch (Ask(FileOperation::kFlush)) {
    case Answer::kFailed:
      return FALSE;
    // Success without FlushFileBuffers: TRUE here doesn't prove the data reached the disk.
    case Answer::kDone:
      return TRUE;
    case Answer::kRun:
      break;
  }
  return FlushFileBuffers(file);
}

BOOL SetInformation(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size) {
  // Every kind but a rename counts as kSetAttributes, a delete disposition too; kRemove covers
  // only DeleteNamedFile.
  const FileOperation operation =
      kind == FileRenameInfo ? FileOperation::kRename : FileOperation::kSetAttributes;
  if (!Allowed(operation)) return FALSE;
  return SetFileInformationByHandle(file, kind, information, size);
}

BOOL DeleteNamedFile(const wchar_t* path) {
  if (!Allowed(FileOperation::kRemove)) return FALSE;
  return DeleteFileW(path);
}

BOOL MakeFolder(const wchar_t* path) {
  if (!Allowed(FileOperation::kCreateFolder)) return FALSE;
  return CreateDirectoryW(path, nullptr);
}

BOOL SetTimes(HANDLE file, const FILETIME* creation, const FILETIME* access,
              const FILETIME* write) {
  if (!Allowed(FileOperation::kSetTimes)) return FALSE;
  return SetFileTime(file, creation, access, write);
}

BOOL SetNamedAttributes(const wchar_t* path, DWORD attributes) {
  if (!Allowed(FileOperation::kSetAttributes)) return FALSE;
  return SetFileAttributesW(path, attributes);
}

// Asks under the same operation as CreateFileForWriting; on false the last error is set.
bool MayMakeFile() {
  return Allowed(FileOperation::kCreate);
}

}  // namespace platform::win32

#pragma once

#include <windows.h>

// The calls of the Windows file layer that change what is on the disk. Each asks the test layer
// that may stand beneath the file layer (platform/common/file_faults.h) first, and fails as the
// system would (the last error set) when it refuses.
namespace platform::win32 {

// CreateFileW for a file that is made or written.
HANDLE CreateFileForWriting(const wchar_t* path, DWORD access, DWORD sharing, DWORD disposition,
                            DWORD flags);
BOOL WriteSome(HANDLE file, const void* data, DWORD size, DWORD* written);
BOOL FlushFile(HANDLE file);
// SetFileInformationByHandle: a rename, a delete disposition or the basic information.
BOOL SetInformation(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size);
BOOL DeleteNamedFile(const wchar_t* path);
BOOL MakeFolder(const wchar_t* path);
BOOL SetTimes(HANDLE file, const FILETIME* creation, const FILETIME* access, const FILETIME* write);
BOOL SetNamedAttributes(const wchar_t* path, DWORD attributes);
// Before a component of the system (the shell's link object) makes a file itself.
bool MayMakeFile();

}  // namespace platform::win32

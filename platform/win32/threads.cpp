#include <windows.h>

#include "platform/threads.h"

namespace platform {
namespace {

DWORD WINAPI RunBody(LPVOID body) {
  reinterpret_cast<void (*)()>(body)();
  return 0;
}

}  // namespace

// Nobody waits for the thread, so its handle is closed at once; the thread runs on.
bool StartDetachedThread(void (*body)()) {
  const HANDLE thread =
      CreateThread(nullptr, 0, RunBody, reinterpret_cast<LPVOID>(body), 0, nullptr);
  if (thread == nullptr) return false;
  CloseHandle(thread);
  return true;
}

}  // namespace platform

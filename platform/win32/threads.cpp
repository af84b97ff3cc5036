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

unsigned UsableProcessors() noexcept {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(__builtin_popcountll(process));
  }
  return 1;
}

}  // namespace platform

/*
 * Starts a thread that is never joined, turning the system's refusal into false instead of an
 * exception.
 */
#include "platform/threads.h"

#include <system_error>
#include <thread>

namespace platform {

bool StartDetachedThread(void (*body)()) {
  try {
    std::thread(body).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace platform

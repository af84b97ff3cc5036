#include "platform/common/hold_wait.h"

#include <algorithm>
#include <thread>

namespace platform {

bool WaitOutHolds(const std::function<Attempt()>& attempt, std::chrono::milliseconds bound) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + bound;
  std::chrono::milliseconds pause{10};
  for (;;) {
    const Attempt result = attempt();
    if (result != Attempt::kHeld) return result == Attempt::kDone;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    // The last pause ends at the bound, so that the last try comes just after it.
    std::this_thread::sleep_for(
        std::min<Clock::duration>(pause, deadline - now + std::chrono::milliseconds(1)));
    pause = std::min(pause * 2, std::chrono::milliseconds(250));
  }
}

}  // namespace platform

#include "platform/common/hold_wait.h"

#include <algorithm>
#include <thread>

#include "platform/files.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// What is left of the bound that the waits of this thread share, when one is set.
thread_local std::int64_t* shared_left = nullptr;

Clock::duration Left() {
  return std::chrono::nanoseconds(*shared_left);
}

}  // namespace

SharedHoldBound::SharedHoldBound(std::int64_t milliseconds)
    : left_nanoseconds_(milliseconds * 1'000'000), outer_(shared_left) {
  shared_left = &left_nanoseconds_;
}

SharedHoldBound::~SharedHoldBound() {
  shared_left = outer_;
}

bool WaitOutHolds(const std::function<Attempt()>& attempt, std::chrono::milliseconds bound) {
  const Clock::time_point start = Clock::now();
  const Clock::duration allowed =
      shared_left != nullptr ? std::min<Clock::duration>(bound, Left()) : bound;
  const Clock::time_point deadline = start + allowed;
  // Only the time spent waiting is drawn from the shared bound, not the work between the waits.
  const auto draw = [start](bool waited) {
    if (waited && shared_left != nullptr) {
      const auto left = std::max(Clock::duration::zero(), Left() - (Clock::now() - start));
      *shared_left = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    }
  };
  std::chrono::milliseconds pause{10};
  for (bool waited = false;; waited = true) {
    const Attempt result = attempt();
    if (result != Attempt::kHeld) {
      draw(waited);
      return result == Attempt::kDone;
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      draw(true);
      return false;
    }
    // The last pause ends at the bound, so that the last try comes just after it.
    std::this_thread::sleep_for(
        std::min<Clock::duration>(pause, deadline - now + std::chrono::milliseconds(1)));
    pause = std::min(pause * 2, std::chrono::milliseconds(250));
  }
}

}  // namespace platform

// The hand-over of calls from other threads to the window thread. A caller queues its call and
// rings an eventfd; the window thread's event loop sees the descriptor readable, runs every
// queued call and tells each caller it is done. Nothing crosses between the threads through the
// toolkit's own queue, whose locking ThreadSanitizer can't see.
#include "platform/qt/window_thread.h"

#include "platform/layer/window_state.h"
#include "platform/process_internal.h"
#include "platform/qt/loaded_window.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::qt {
namespace {

struct Call {
  const std::function<void()>* step = nullptr;
  bool done = false;
};

std::mutex calls_mutex;
std::condition_variable call_done;
std::deque<Call*> pending_calls;
int bell = -1;  // the eventfd; kept for the life of the process, as callers may still ring it
std::unique_ptr<QSocketNotifier> bell_watch;
std::atomic<int> waiting_for_the_end{0};

void Ring() {
  const std::uint64_t one = 1;
  while (write(bell, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Silence() {
  std::uint64_t count = 0;
  while (read(bell, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

// On the window thread: runs the calls queued so far, each outside the lock, since a call may
// itself run the event loop (a modal dialog) and so serve callers that queue meanwhile.
void RunPendingCalls() {
  Silence();
  for (;;) {
    Call* call = nullptr;
    {
      const std::lock_guard lock(calls_mutex);
      if (pending_calls.empty()) return;
      call = pending_calls.front();
      pending_calls.pop_front();
    }
    (*call->step)();
    {
      const std::lock_guard lock(calls_mutex);
      call->done = true;
    }
    call_done.notify_all();
  }
}

}  // namespace

void WaitForTheProcessToEnd() {
  waiting_for_the_end.fetch_add(1);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

int ThreadsWaitingForTheEnd() noexcept {
  return waiting_for_the_end.load();
}

void StartHandOver() {
  if (bell < 0) bell = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  bell_watch = std::make_unique<QSocketNotifier>(bell, QSocketNotifier::Read);
  QObject::connect(bell_watch.get(), &QSocketNotifier::activated, RunPendingCalls);
}

void StopHandOver() {
  bell_watch.reset();
}

namespace {

// The step is queued under a standard mutex and the waiting is on a standard condition variable,
// so the order of what either thread did is plain to ThreadSanitizer as well.
void QueueAndWait(const std::function<void()>& step) {
  Call call{&step};
  std::unique_lock lock(calls_mutex);
  pending_calls.push_back(&call);
  Ring();
  // The window thread may never come back to its loop (the process is ending): then this waits
  // for the end of the process, like any late call.
  call_done.wait(lock, [&call] { return call.done; });
}

}  // namespace
}  // namespace platform::qt

namespace platform::layer {

void HandToWindowThread(const std::function<void()>& step) {
  if (qt::WindowClosed() || ShutdownUnderWay()) qt::WaitForTheProcessToEnd();
  qt::QueueAndWait(step);
}

}  // namespace platform::layer

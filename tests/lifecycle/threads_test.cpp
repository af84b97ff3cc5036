// StartDetachedThread: the body runs once, on a thread of its own, and nothing waits for it.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "platform/lifecycle.h"
#include "platform/process_internal.h"

namespace {

struct Seen {
  std::thread::id thread;
  bool main_thread = true;
};
std::promise<Seen> seen;

void Body() {
  seen.set_value(Seen{std::this_thread::get_id(), platform::IsMainThread()});
}

TEST(StartDetachedThread, RunsTheBodyOnAnotherThread) {
  const auto before = std::filesystem::current_path();
  platform::StartUp();  // records this thread as the main one
  std::filesystem::current_path(before);
  ASSERT_TRUE(platform::IsMainThread());
  std::future<Seen> result = seen.get_future();
  ASSERT_TRUE(platform::StartDetachedThread(Body));
  const Seen body = result.get();  // the time limit of the run stops a body that never runs
  EXPECT_NE(body.thread, std::this_thread::get_id());
  EXPECT_FALSE(body.main_thread);
}

}  // namespace

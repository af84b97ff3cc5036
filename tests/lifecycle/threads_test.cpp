// StartDetachedThread: the body runs on a thread of its own, which nothing joins.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <semaphore>
#include <thread>

#include "platform/lifecycle.h"
#include "platform/process_internal.h"

namespace {

// What the body saw, handed over by the semaphore: the body touches nothing after releasing it.
std::thread::id body_thread;
bool body_on_main_thread = true;
std::binary_semaphore body_done(0);

void Body() {
  body_thread = std::this_thread::get_id();
  body_on_main_thread = platform::IsMainThread();
  body_done.release();
}

TEST(StartDetachedThread, RunsTheBodyOnAnotherThread) {
  const auto before = std::filesystem::current_path();
  platform::StartUp();  // records this thread as the main one
  std::filesystem::current_path(before);
  ASSERT_TRUE(platform::IsMainThread());
  ASSERT_TRUE(platform::StartDetachedThread(Body));
  body_done.acquire();  // the time limit of the run stops a body that never runs
  EXPECT_NE(body_thread, std::this_thread::get_id());
  EXPECT_FALSE(body_on_main_thread);
}

}  // namespace

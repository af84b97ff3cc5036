#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/lifecycle.h"
#include "platform/qt/window_layer.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // listing needs no window layer
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);  // in-process window tests need no display
  platform::qt::PrepareWindowLayer(argv[0]);
  platform::StartUp();
  const int result = RUN_ALL_TESTS();
  platform::qt::ReleaseWindowLayer();
  return result;
}

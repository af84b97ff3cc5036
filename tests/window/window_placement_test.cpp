/*
 * Checks where the main window is placed, given a screen's rectangle, the part of it that panels
 * leave free and the window's outer size. Plain rectangles stand in for real screens, so no window
 * is opened.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/qt/window_placement.h"

namespace {

struct Placement {
  const char* screen_described;
  QRect screen;
  QRect available;
  QPoint expected;
};

// The window's outer size is 507 x 318; positions are in the screen's logical pixels, so a scale
// of 2 on 800 x 600 is a screen of 400 x 300.
TEST(MainWindowPosition, CentredWhereItFitsMovedInsideWhereItDoesNot) {
  const QSize outer(507, 318);
  // The window is centred on the whole screen, then moved into the available part: (600 - 507) / 2
  // = 46 would end at 553, past 550, so x becomes 550 - 507 = 43. Where it can't fit, its left or
  // top edge stays in view.
  const std::vector<Placement> cases = {
      {"1024 x 768", {0, 0, 1024, 768}, {0, 0, 1024, 768}, {258, 225}},
      {"1024 x 768 with a panel along the top", {0, 0, 1024, 768}, {0, 32, 1024, 736}, {258, 225}},
      {"a second screen to the right", {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, {2306, 353}},
      {"800 x 600 at scale 2", {0, 0, 400, 300}, {0, 0, 400, 300}, {0, 0}},
      {"1024 x 768 at scale 2", {0, 0, 512, 384}, {0, 0, 512, 384}, {2, 33}},
      {"a panel along the right edge over the centred place",
       {0, 0, 600, 400},
       {0, 0, 550, 400},
       {43, 41}},
      {"higher than the area below a top panel", {0, 0, 600, 340}, {0, 24, 600, 316}, {46, 24}},
      {"wider than a screen to the right", {1024, 0, 400, 300}, {1024, 0, 400, 300}, {1024, 0}},
  };
  for (const Placement& placement : cases) {
    SCOPED_TRACE(placement.screen_described);
    EXPECT_EQ(platform::qt::MainWindowPosition(placement.screen, placement.available, outer),
              placement.expected);
  }
}

}  // namespace

#include "common/gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "表" is B1 ED and "\xB1\x5C" is a GBK character whose second byte is '\'.
TEST(Gbk, SecondBytesThatLookLikeBackslashesAreNoSeparators) {
  const std::string ends_in_trail = "D:\\\xB1\x5C";
  EXPECT_FALSE(EndsWithGbkBackslash(ends_in_trail));
  EXPECT_FALSE(EndsWithSeparator(ends_in_trail));
  EXPECT_EQ(LastGbkBackslashOffset(ends_in_trail), 2u);
  EXPECT_EQ(LastGbkCharacterOffset(ends_in_trail), 3u);

  EXPECT_TRUE(EndsWithGbkBackslash("D:\\\xB1\x5C\\"));
  EXPECT_TRUE(EndsWithSeparator("/home/u/"));
  EXPECT_FALSE(EndsWithSeparator(""));
  EXPECT_EQ(LastGbkBackslashOffset("no separator"), std::string::npos);
}

}  // namespace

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

// A four-byte code (95 32 82 36 is U+20000) is one character: its bytes are never split, and a
// lead byte and a digit don't start one unless all four bytes are there.
TEST(Gbk, FourByteCodesAreOneCharacter) {
  const std::string ends_in_code = "C:\\\x95\x32\x82\x36";
  EXPECT_EQ(GbkCharacterLength(ends_in_code, 3), 4u);
  EXPECT_EQ(LastGbkCharacterOffset(ends_in_code), 3u);
  EXPECT_FALSE(EndsWithSeparator(ends_in_code));
  EXPECT_TRUE(EndsWithGbkBackslash(ends_in_code + "\\"));
  EXPECT_EQ(LastGbkBackslashOffset(ends_in_code + "\\"), 7u);
  EXPECT_EQ(GbkCharacterLength("\x95\x32\x82", 0), 2u);  // cut short: a pair and a lone lead
  EXPECT_EQ(GbkCharacterLength("\x95\x32\x5C\x36", 0), 2u);
}

}  // namespace

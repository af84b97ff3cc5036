/*
 * Pins down how a byte block is laid out in memory, and that a released block and an empty one are
 * different states.
 */
#include "common/byte_block.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(ByteBlock, HasTheHeadThenTheBytes) {
  const std::array<unsigned char, 3> bytes{'a', 'b', 'c'};
  ByteBlock block = ByteBlock::Copy(bytes);
  const unsigned char* head = block.View().Head();
  EXPECT_EQ(head[0], 1);  // int32 1, little-endian
  // The OR is zero only if all three upper bytes are.
  EXPECT_EQ(head[1] | head[2] | head[3], 0);
  EXPECT_EQ(head[4], 3);  // int32 3
  EXPECT_EQ(block.View().Length(), 3u);
  EXPECT_EQ(block.View().Bytes()[2], 'c');

  ReleaseBlock(block);
  EXPECT_TRUE(block.IsNull());
  EXPECT_TRUE(block.View().Bytes().empty());  // a null block stands for no bytes
}

TEST(ByteBlock, EmptyBlockIsNotNull) {
  ByteBlock empty = ByteBlock::Empty();
  // Both kinds hold no bytes, so only IsNull tells them apart.
  EXPECT_FALSE(empty.IsNull());
  EXPECT_EQ(empty.View().Length(), 0u);
}

}  // namespace

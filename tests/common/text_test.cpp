/*
 * Checks the text helpers on null, empty, literal and owned input: lengths count bytes, joining
 * treats a null piece as empty, and releasing a text leaves it null, so that a second release is
 * harmless.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextLength, CountsBytesBeforeTheNulAndTreatsNullAsEmpty) {
  EXPECT_EQ(TextLength(static_cast<const char*>(nullptr)), 0u);
  EXPECT_EQ(TextLength(Text()), 0u);
  EXPECT_EQ(TextLength(""), 0u);
  EXPECT_EQ(TextLength("1.511"), 5u);
  // Holds only while the compiler stores narrow literals as GBK; in UTF-8 these two characters
  // would take six bytes.
  EXPECT_EQ(TextLength("完成"), 4u);  // two GBK characters, two bytes each
}

struct ConcatCase {
  const char* a;
  const char* b;
  const char* c;
  std::string joined;
};

class ConcatTextTable : public ::testing::TestWithParam<ConcatCase> {};

TEST_P(ConcatTextTable, JoinsPiecesWithoutSeparators) {
  const ConcatCase& item = GetParam();
  Text joined = ConcatText({item.a, item.b, item.c});
  // Three null pieces must still give a text that is empty, not null; stopping here also keeps a
  // null pointer out of the std::string below.
  ASSERT_FALSE(joined.IsNull());
  EXPECT_EQ(std::string(joined.Get()), item.joined);
  EXPECT_EQ(TextLength(joined), item.joined.size());
}

// Separators are neither added nor merged: "/tmp/" before a piece starting with a backslash keeps
// both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConcatTextTable,
    ::testing::Values(ConcatCase{"C:\\Users\\u\\AppData\\Roaming\\", "Velomark", "1.511",
                                 "C:\\Users\\u\\AppData\\Roaming\\Velomark1.511"},
                      ConcatCase{nullptr, "Velomark", "1.511", "Velomark1.511"},
                      ConcatCase{nullptr, nullptr, nullptr, ""}, ConcatCase{"", "", "x", "x"},
                      ConcatCase{"/tmp/", "\\ifisfisjfisfjisajhduosajfiasj.tmp", "",
                                 "/tmp/\\ifisfisjfisfjisajhduosajfiasj.tmp"},
                      ConcatCase{"安装", "位置", "：", "安装位置："}));

TEST(ConcatText, AcceptsTextsAndLiteralsAndGivesAnOwnedCopy) {
  Text version = Text::Literal("1.511");
  Text folder = Text::Copy("D:\\Apps\\", 8);
  Text joined = ConcatText({folder, "Velomark", version});
  // Released before the result is read, so a joined text that merely pointed into its pieces would
  // fail below.
  ReleaseText(folder);
  EXPECT_STREQ(joined.Get(), "D:\\Apps\\Velomark1.511");
}

TEST(ReleaseText, LeavesNullAndNeverFreesALiteral) {
  static const char kLiteral[] = "1.511";
  Text literal = Text::Literal(kLiteral);
  EXPECT_EQ(literal.Get(), kLiteral);  // refers to the literal itself, not a copy
  ReleaseText(literal);
  EXPECT_TRUE(literal.IsNull());
  EXPECT_STREQ(kLiteral, "1.511");

  Text owned = ConcatText({"a", "b"});
  ReleaseText(owned);
  EXPECT_TRUE(owned.IsNull());
  ReleaseText(owned);  // releasing a null text does nothing
  EXPECT_STREQ(owned.OrEmpty(), "");
}

}  // namespace

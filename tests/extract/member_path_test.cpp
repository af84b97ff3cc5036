/*
 * Checks by table how an archive member's name is turned into an output path, or refused, using
 * plain strings and no file system. One set of cases compares each name's joined path with the
 * verdict of the name check alone, and another the exact set of faults reported for a name. The
 * rest cover the length limit and the root folder's closing separator. Names are read as GBK
 * bytes, so a 0x5C or 0x7C that ends a double-byte character must count as part of that character.
 */
#include "install/member_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct NameCase {
  const char* label;
  // A std::string and not a C string, since one name holds a NUL byte that would otherwise end it
  // early.
  std::string name;
  std::optional<std::string> output;  // under root "D:\Inst\"; nothing when refused
};

// Hostile names never yield a path; ordinary ones land under the root with '\' separators.
TEST(MemberPath, TableOfNames) {
  // The root already ends in its separator, and names are joined straight onto it: the empty name
  // yields the root itself.
  const std::string root = "D:\\Inst\\";
  const std::string long_name(260, 'n');
  // Lead bytes decide many rows. In E3 82 88 2F the first two bytes pair up, 88 is then a lead
  // byte, and the slash can't be its second byte, so the name is refused. In B1 5C 2F the pair is
  // whole and the slash does separate, so the ".." levels after it are found.
  const NameCase cases[] = {
      {"plain", "1.ec", "D:\\Inst\\1.ec"},
      {"nested with slashes", "sub/dir/a.txt", "D:\\Inst\\sub\\dir\\a.txt"},
      {"nested with backslashes", "sub\\a.txt", "D:\\Inst\\sub\\a.txt"},
      {"folder", "sub/", "D:\\Inst\\sub\\"},
      {"current folder levels", "./a/./b", "D:\\Inst\\.\\a\\.\\b"},
      {"dots inside a name", "a..b/..c", "D:\\Inst\\a..b\\..c"},
      {"GBK second byte 0x5C is no separator", "\xB1\x5C..x", "D:\\Inst\\\xB1\x5C..x"},
      {"a device", "CON", std::nullopt},
      {"a device with an extension, any case", "sub/nul.txt", std::nullopt},
      {"a numbered device", "lpt9.log", std::nullopt},
      {"a device before spaces", "aux .x", std::nullopt},
      {"the console's input", "sub/CONIN$", std::nullopt},
      {"the console's output, any case, an extension", "conout$.log", std::nullopt},
      {"not a device", "COM0/CONSOLE/LPT10/conx.txt", "D:\\Inst\\COM0\\CONSOLE\\LPT10\\conx.txt"},
      {"not the console", "CONIN/CONOUT$$", "D:\\Inst\\CONIN\\CONOUT$$"},
      {"a port numbered with a superscript one", "COM\x81\x30\x86\x31.txt", std::nullopt},
      {"a printer numbered with a superscript two", "docs/lpt\x81\x30\x85\x35/x", std::nullopt},
      {"a superscript three", "LPT\x81\x30\x85\x36", std::nullopt},
      {"another four-byte code is no digit", "COM\x81\x30\x85\x37",
       "D:\\Inst\\COM\x81\x30\x85\x37"},
      {"less than", "a<b.txt", std::nullopt},
      {"greater than", "sub/a>b", std::nullopt},
      {"a question mark", "what?.txt", std::nullopt},
      {"a bar", "x|y", std::nullopt},
      {"quotes", "say\"hi\".txt", std::nullopt},
      {"an asterisk", "*", std::nullopt},
      {"a carriage return (Icon\\r)", "Icon\r", std::nullopt},
      {"a tab in a folder's name", "a\tb/c.txt", std::nullopt},
      {"a bar as a GBK second byte is no bar", "\xB1\x7C.txt", "D:\\Inst\\\xB1\x7C.txt"},
      {"a stream", "a.txt:hidden", std::nullopt},
      {"ending in a dot", "sub./a", std::nullopt},
      {"ending in a space", "a ", std::nullopt},
      {"ending in dots after a GBK character", "\xB1\x5C..", std::nullopt},
      {"empty name", "", "D:\\Inst\\"},
      {"parent", "..", std::nullopt},
      {"parent first", "../evil.txt", std::nullopt},
      {"parent in the middle", "a/../../evil.txt", std::nullopt},
      {"parent last", "a/..", std::nullopt},
      {"parent with backslashes", "a\\..\\..\\evil.txt", std::nullopt},
      {"parent behind a GBK character", "\xB1\x5C/../../evil", std::nullopt},
      {"three dots (Windows trims to ..)", ".../evil", std::nullopt},
      {"dots and spaces (Windows trims to ..)", ". . /evil", std::nullopt},
      {"leading slash", "/etc/passwd", std::nullopt},
      {"leading backslash", "\\evil", std::nullopt},
      {"UNC path", "\\\\server\\share\\evil", std::nullopt},
      {"drive relative", "C:evil.txt", std::nullopt},
      {"drive absolute", "C:\\evil.txt", std::nullopt},
      {"NUL byte hides the rest", std::string("a\0/../../evil", 13), std::nullopt},
      {"name beyond 259 bytes", long_name, std::nullopt},
      {"a lead byte before a separator (UTF-8 read as GBK)", "\xE3\x82\x88/x.txt", std::nullopt},
      {"a lead byte before a control character", "\x81\x0Ax", std::nullopt},
      {"a lead byte before 0x7F", "\xB1\x7F", std::nullopt},
      {"a lead byte at the end", "a\xB1", std::nullopt},
      {"0xFF", "\xFF.txt", std::nullopt},
      {"half a four-byte code", "\x81\x30x", std::nullopt},
      {"the euro sign of code page 936 (0x80)", "\x80.txt", "D:\\Inst\\\x80.txt"},
      {"a two-byte code at its last trail byte", "\xB1\xFE", "D:\\Inst\\\xB1\xFE"},
      {"a four-byte code (U+20000)", "\x95\x32\x82\x36", "D:\\Inst\\\x95\x32\x82\x36"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(MemberOutputPath(root, c.name), c.output) << c.label;
    // Length is no fault of the name itself: the 260-byte name gets no output path, yet must pass
    // the name check, hence the exception for names beyond 259 bytes.
    EXPECT_EQ(IsSafeMemberName(c.name), c.output.has_value() || c.name.size() > 259) << c.label;
  }
}

// Each fault of a name is named, so that a publisher reads every reason at once.
TEST(MemberPath, EveryFaultOfANameIsNamed) {
  // The sets must match exactly, so a surplus fault fails too. "CON/a?b./c " gathers its three
  // from different levels: the device from the first, the question mark and a closing dot from the
  // second, a closing space from the third. A ".." level counts as upward only, not also as a
  // trimmed end.
  const struct {
    std::string name;
    unsigned faults;
  } cases[] = {
      {"ok/name.txt", 0},
      {"/abs", kNameAbsolute},
      {"C:x", kNameAbsolute | kNameForbiddenCharacter},
      {"../x", kNameUpward},
      {"CON/a?b./c ", kNameDevice | kNameForbiddenCharacter | kNameTrimmedEnd},
      {"\xE3\x82\x88/LPT1", kNameMalformed},  // its levels are no longer found
      {"\\x\\..\\nul.", kNameAbsolute | kNameUpward | kNameDevice | kNameTrimmedEnd},
  };
  for (const auto& c : cases) EXPECT_EQ(NameFaults(c.name), c.faults) << c.name;
}

// The limit is on root and name together: the root is 250 + 1 = 251 bytes, so 8 more make 259 and
// pass, while 9 make 260.
TEST(MemberPath, OutputPathBeyond259BytesIsRefused) {
  const std::string root = std::string(250, 'r') + "\\";
  EXPECT_TRUE(MemberOutputPath(root, "12345678").has_value());  // 259 bytes
  EXPECT_FALSE(MemberOutputPath(root, "123456789").has_value());
}

TEST(MemberPath, RootFolderGetsOneSeparator) {
  EXPECT_EQ(RootFolder("D:\\Inst"), "D:\\Inst\\");
  EXPECT_EQ(RootFolder("D:\\Inst\\"), "D:\\Inst\\");
  // A closing slash also counts as the separator and is kept as it is, not turned into a
  // backslash.
  EXPECT_EQ(RootFolder("/home/u/inst/"), "/home/u/inst/");
  // The last character is a double-byte GBK character ending in 0x5C: still no separator.
  EXPECT_EQ(RootFolder("D:\\\xB1\x5C"), "D:\\\xB1\x5C\\");
  // The added separator counts towards the limit: 258 + 1 = 259 bytes still fit.
  EXPECT_TRUE(RootFolder(std::string(258, 'd')).has_value());
  EXPECT_FALSE(RootFolder(std::string(259, 'd')).has_value());  // 260 with its separator
}

}  // namespace

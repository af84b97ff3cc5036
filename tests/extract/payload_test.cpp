// The embedded payload: the byte block's head and bytes, the archive it holds, and installing it.
#include "install/payload.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_block.h"
#include "install/extract_archive.h"
#include "tests/extract/extraction_fixture.h"
#include "tests/support/host_command.h"

namespace extract_test {
namespace {

// Builds the value from the highest byte down: 50 4B 05 06 becomes 0x06, 0x0605, 0x06054B, then
// 0x06054B50. The unsigned char cast keeps bytes from 0x80 up from sign-extending over the others.
// Callers must keep at + size within bytes and size at 4 or less.
std::uint32_t Little(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Reads the archive file, not the embedded block; PayloadBlock's test is what ties the two
// together.
std::string PayloadArchive() {
  return test_support::ReadFileBytes(test_support::BuildMachinePath(PAYLOAD_ARCHIVE_PATH));
}

TEST(PayloadBlock, HeadThenTheArchiveBytes) {
  const std::string archive = PayloadArchive();
  ASSERT_FALSE(archive.empty());
  const ByteBlockView block(PayloadBlock);
  EXPECT_EQ(Little(std::string(reinterpret_cast<const char*>(PayloadBlock), 8), 0, 4), 1u);
  EXPECT_EQ(block.Length(), archive.size());
  const auto bytes = block.Bytes();
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == archive);
}

// Sizes and MS-DOS stamps as the central directory should give them; the compressed size is
// matched only approximately.
struct ExpectedMember {
  std::string name;
  std::uint32_t compressed, uncompressed;
  std::uint16_t date, time;
};

// Every point of the payload's description, read from the archive's own headers.
TEST(PayloadArchive, MeetsTheDescription) {
  const std::string zip = PayloadArchive();
  ASSERT_GE(zip.size(), 22u);
  // An end record without a comment is 22 bytes long, so it must start exactly here; the size
  // check above keeps the subtraction from wrapping.
  const std::size_t end = zip.size() - 22;
  ASSERT_EQ(Little(zip, end, 4), 0x06054b50u) << "the end record closes the archive";
  EXPECT_EQ(Little(zip, end + 20, 2), 0u) << "no archive comment";
  ASSERT_EQ(Little(zip, end + 10, 2), 3u);
  // Directory offset plus directory size must reach the end record, leaving no gap between them.
  EXPECT_EQ(Little(zip, end + 16, 4) + Little(zip, end + 12, 4), end);
  EXPECT_EQ(Little(zip, 0, 4), 0x04034b50u) << "no prefix before the first local header";

  const ExpectedMember expected[] = {
      {"1.ec", 548558, 2668979, zip_writer::DosDate(2019, 4, 18), zip_writer::DosTime(10, 23, 58)},
      {"wke.dll", 4631718, 4795392, zip_writer::DosDate(2019, 2, 11),
       zip_writer::DosTime(11, 52, 6)},
      {"Velomark1.511.exe", 704238, 1245184, zip_writer::DosDate(2022, 12, 19),
       zip_writer::DosTime(15, 34, 30)},
  };
  // Walks the central records in archive order, so the order of the expected rows matters too.
  std::size_t record = Little(zip, end + 16, 4);
  for (const ExpectedMember& member : expected) {
    SCOPED_TRACE(member.name);
    ASSERT_EQ(Little(zip, record, 4), 0x02014b50u);
    EXPECT_EQ(Little(zip, record + 4, 2), 20u) << "made by 2.0 on MS-DOS";
    EXPECT_EQ(Little(zip, record + 8, 2), 0u) << "flags";
    EXPECT_EQ(Little(zip, record + 10, 2), 8u) << "deflate";
    EXPECT_EQ(Little(zip, record + 12, 2), member.time);
    EXPECT_EQ(Little(zip, record + 14, 2), member.date);
    const std::uint32_t compressed = Little(zip, record + 20, 4);
    // For 1.ec the margin is 548558 / 50 = 10971 bytes either way.
    EXPECT_NEAR(compressed, member.compressed, member.compressed / 50) << "within 2%";
    EXPECT_EQ(Little(zip, record + 24, 4), member.uncompressed);
    const std::size_t name_length = Little(zip, record + 28, 2);
    const std::size_t extra_length = Little(zip, record + 30, 2);
    EXPECT_EQ(Little(zip, record + 32, 2), 0u) << "no comment";
    EXPECT_EQ(Little(zip, record + 38, 4), 0x20u) << "archive attribute";
    EXPECT_EQ(zip.substr(record + 46, name_length), member.name);
    ASSERT_GE(extra_length, 4u);
    EXPECT_EQ(Little(zip, record + 46 + name_length, 2), 0x000Au) << "NTFS times";

    const std::size_t local = Little(zip, record + 42, 4);
    ASSERT_EQ(Little(zip, local, 4), 0x04034b50u);
    EXPECT_EQ(Little(zip, local + 6, 2), 0u);
    // The local header has an extra length of its own, separate from the central one read above.
    const std::size_t local_extra = Little(zip, local + 28, 2);
    if (member.name == "Velomark1.511.exe") {
      ASSERT_GE(local_extra, 4u);
      // The local name starts at offset 30; its length is taken from the central record, so both
      // headers must hold names of equal length.
      EXPECT_EQ(Little(zip, local + 30 + name_length, 2), 0x7075u) << "Unicode path";
    } else {
      EXPECT_EQ(local_extra, 0u);
    }
    // 46 is the fixed part of a central record. The comment length is left out of the step because
    // it was expected to be 0 above.
    record += 46 + name_length + extra_length;
  }
  // After three records the walk must stand on the end record, which rules out stray bytes or a
  // further record in the directory.
  EXPECT_EQ(record, end);
}

// Adds nothing to the fixture; it only gives the test a suite name of its own.
class PayloadInstall : public Extraction {};

TEST_F(PayloadInstall, InstallsAllThreeMembersTwice) {
  test_support::WriteFileBytes(ArchivePath(), PayloadArchive());
  for (int run = 0; run < 2; ++run) {  // a second installation replaces every file
    std::vector<int> reports;
    ASSERT_EQ(ExtractNotingProgress(reports), 1);
    // One report at the start and one per member, as whole percentages rounded down: 100 / 3 is 33
    // and 200 / 3 is 66. The list is new for each run, so the second must report the full sequence
    // again.
    EXPECT_EQ(reports, (std::vector<int>{0, 33, 66, 100}));
    ExpectExtracted("1.ec");
    ExpectExtracted("wke.dll");
    ExpectExtracted("Velomark1.511.exe");
  }
  // The clock times of the table in MeetsTheDescription as Unix seconds, for example 2019-02-11
  // 11:52:06 as 1549885926. They are checked after the second run, on the files that replaced the
  // first ones.
  const std::pair<const char*, long> times[] = {
      {"1.ec", 1555583038}, {"wke.dll", 1549885926}, {"Velomark1.511.exe", 1671464070}};
  for (const auto& [name, seconds] : times) {
    const auto stamps = test_support::ReadStamps(Destination() / name);
    ASSERT_TRUE(stamps) << name;
    EXPECT_EQ(stamps->last_write.seconds, seconds) << name << ": the clock time taken as UTC";
  }
}

}  // namespace
}  // namespace extract_test

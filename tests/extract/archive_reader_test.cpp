// The archive reader over an archive held in memory: a member inflated whole from the bytes in
// place, and a member whose whole result isn't the member streamed from the same bytes.
#include "install/archive_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "tests/extract/extraction_fixture.h"

namespace extract_test {
namespace {

TEST(ArchiveReaderInMemory, InflatesWholeInPlaceAndStreamsWhatIsntTheMember) {
  const std::string first = Lines("first", 50000);
  const std::string second = Lines("second", 50000);
  Built built = Build({{Header("first"), first}, {Header("second"), second}});
  const auto& damaged = built.members[1];  // its CRC-32 off by one bit, in both headers
  for (const std::size_t at :
       {static_cast<std::size_t>(damaged.local_header_offset + zip_writer::kLocalCrc),
        static_cast<std::size_t>(damaged.central_record_offset + zip_writer::kCentralCrc)}) {
    built.bytes[at] ^= 1;
  }

  ArchiveReader reader(built.bytes, kWholeMemberBound);
  ASSERT_TRUE(reader.IsOpen());
  std::array<char, 64> name_buffer{};
  std::string_view name;
  const auto read_current = [&](std::string& bytes, bool& complete) {
    MemberInfo info;
    ASSERT_TRUE(reader.CurrentInfo(info, name_buffer, name));
    ArchiveReader::MemberData data = reader.OpenCurrent(info);
    ASSERT_TRUE(data.IsOpen());
    EXPECT_TRUE(data.CopyTo([&](std::span<const unsigned char> piece) {
      bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
      return true;
    }));
    complete = data.IsComplete();
  };

  ASSERT_EQ(reader.First(), ArchiveReader::Step::kMember);
  std::string bytes;
  bool complete = false;
  read_current(bytes, complete);
  EXPECT_EQ(name, "first");
  EXPECT_EQ(bytes, first);
  EXPECT_TRUE(complete);
  EXPECT_EQ(reader.Counts().inflated_whole, 1u);

  ASSERT_EQ(reader.Next(), ArchiveReader::Step::kMember);
  bytes.clear();
  read_current(bytes, complete);
  EXPECT_EQ(name, "second");
  EXPECT_EQ(bytes, second);  // streamed to its end, where its CRC-32 fails
  EXPECT_FALSE(complete);
  EXPECT_EQ(reader.Counts().inflated_whole, 1u);
  EXPECT_EQ(reader.Counts().streamed_after_a_try, 1u);
  EXPECT_EQ(reader.Next(), ArchiveReader::Step::kEnd);
}

}  // namespace
}  // namespace extract_test

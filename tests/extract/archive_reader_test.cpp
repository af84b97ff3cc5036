// The archive reader over an archive held in memory: what CopyTo hands on and what IsComplete
// says for an intact member, a member whose CRC-32 is off, and a member whose last piece the
// receiver refuses, inflated whole (within the bound) and streamed (above it).
#include "install/archive_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "install/whole_member.h"
#include "tests/extract/extraction_fixture.h"

namespace extract_test {
namespace {

TEST(ArchiveReaderInMemory, CompleteOnlyWhenEveryByteWasTakenAndItsCrcMatches) {
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "inflated whole" : "streamed");
    const std::size_t size = whole ? 50000 : kWholeMemberBound + 1;
    const std::size_t largest_piece = whole ? kMaxWholePieceSize : kMaxPieceSize;
    const std::string intact = Lines("intact", size);
    const std::string damaged = Lines("damaged", size);
    const std::string refused = Lines("refused", size);
    Built built = Build(
        {{Header("intact"), intact}, {Header("damaged"), damaged}, {Header("refused"), refused}});
    const auto& member = built.members[1];  // its CRC-32 off by one bit, in both headers
    for (const std::size_t at :
         {static_cast<std::size_t>(member.local_header_offset + zip_writer::kLocalCrc),
          static_cast<std::size_t>(member.central_record_offset + zip_writer::kCentralCrc)}) {
      built.bytes[at] ^= 1;
    }

    ArchiveReader reader(built.bytes);
    ASSERT_TRUE(reader.IsOpen());
    std::array<char, 64> name_buffer{};
    std::string_view name;
    struct Read {
      bool copied = false;
      bool complete = false;
      std::string bytes;
    };
    // The current member through a receiver that refuses the piece ending past `refuse_from`.
    const auto read_current = [&](std::size_t refuse_from) {
      Read read;
      MemberInfo info;
      EXPECT_TRUE(reader.CurrentInfo(info, name_buffer, name));
      ArchiveReader::MemberData data = reader.OpenCurrent(info);
      EXPECT_TRUE(data.IsOpen());
      read.copied = data.CopyTo([&](std::span<const unsigned char> piece) {
        EXPECT_LE(piece.size(), largest_piece);
        if (read.bytes.size() + piece.size() > refuse_from) return false;
        read.bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return true;
      });
      read.complete = data.IsComplete();
      return read;
    };

    ASSERT_EQ(reader.First(), ArchiveReader::Step::kMember);
    Read read = read_current(SIZE_MAX);
    EXPECT_EQ(name, "intact");
    EXPECT_TRUE(read.copied);
    EXPECT_EQ(read.bytes, intact);
    EXPECT_TRUE(read.complete);

    ASSERT_EQ(reader.Next(), ArchiveReader::Step::kMember);
    read = read_current(SIZE_MAX);
    EXPECT_EQ(name, "damaged");
    if (whole) {  // checked before anything is handed on
      EXPECT_FALSE(read.copied);
      EXPECT_EQ(read.bytes, "");
    } else {  // handed on to its end, where its CRC-32 fails
      EXPECT_TRUE(read.copied);
      EXPECT_EQ(read.bytes, damaged);
    }
    EXPECT_FALSE(read.complete);

    ASSERT_EQ(reader.Next(), ArchiveReader::Step::kMember);
    read = read_current(refused.size() - 1);  // the last piece is refused
    EXPECT_EQ(name, "refused");
    EXPECT_FALSE(read.copied);
    EXPECT_LT(read.bytes.size(), refused.size());
    EXPECT_FALSE(read.complete);

    EXPECT_EQ(reader.Next(), ArchiveReader::Step::kEnd);
  }
}

}  // namespace
}  // namespace extract_test

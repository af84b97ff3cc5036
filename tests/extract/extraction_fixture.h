#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "install/extract_archive.h"
#include "tests/support/file_status.h"
#include "tests/support/paths.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/unzip.h"
#include "tools/zip_writer/zip_writer.h"

namespace extract_test {

namespace fs = std::filesystem;

struct Member {
  zip_writer::MemberHeader header;
  std::string data;
};

inline zip_writer::MemberHeader Header(std::string name,
                                       std::uint32_t attributes = zip_writer::kDosArchive) {
  zip_writer::MemberHeader header;
  header.name = std::move(name);
  header.external_attributes = attributes;
  return header;
}

// Text that deflates well and differs from member to member.
inline std::string Lines(const std::string& tag, std::size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text += tag + " line " + std::to_string(line) + " of a member that compresses\n";
  }
  text.resize(size);
  return text;
}

// Bytes that don't compress.
inline std::string Noise(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}

struct Built {
  std::vector<unsigned char> bytes;
  std::vector<zip_writer::WrittenMember> members;
};

inline Built Build(const std::vector<Member>& members) {
  zip_writer::MemorySink sink;
  zip_writer::ZipWriter writer(sink);
  for (const Member& member : members) writer.Add(member.header, std::string_view(member.data));
  writer.Finish();
  return {std::move(sink.Bytes()), writer.Members()};
}

using test_support::GbkPath;
using test_support::IsWritable;
using test_support::Unzip;

// A sandbox: the archive and the destination live in one temporary folder, so a member that
// escapes the destination shows up beside them.
class Extraction : public ::testing::Test {
 protected:
  const fs::path& Root() const { return temp_.Path(); }
  fs::path Destination() const { return Root() / "dest"; }
  fs::path ArchivePath() const { return Root() / "archive.zip"; }

  fs::path WriteArchive(const std::vector<unsigned char>& bytes) {
    test_support::WriteFileBytes(ArchivePath(), std::string(bytes.begin(), bytes.end()));
    return ArchivePath();
  }

  // The destination as the program takes it: GBK.
  int Extract(const std::string& destination, const ExtractProgressHandler& handler = nullptr) {
    return ExtractArchive(GbkPath(ArchivePath()).c_str(), destination.c_str(), handler);
  }
  int Extract() { return Extract(GbkPath(Destination())); }

  // Extracts into the destination, noting every progress report; the handler answers `go_on`.
  int ExtractNotingProgress(std::vector<int>& reports, bool go_on = true) {
    return Extract(GbkPath(Destination()), [&reports, go_on](int percent) {
      reports.push_back(percent);
      return go_on;
    });
  }

  // Every path under the sandbox, relative to it, with '/' separators.
  std::set<std::string> Tree() const {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(Root())) {
      const std::u8string relative = fs::relative(entry.path(), Root()).generic_u8string();
      paths.emplace(relative.begin(), relative.end());
    }
    return paths;
  }

  // Whether the member's file under the destination holds what unzip extracts.
  void ExpectExtracted(const std::string& name, const std::string& path_under_destination = "") {
    const fs::path file =
        Destination() / (path_under_destination.empty() ? name : path_under_destination);
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(test_support::ReadFileBytes(file), Unzip(ArchivePath(), name)) << name;
    EXPECT_TRUE(IsWritable(file)) << name << " should end with normal attributes";
  }

 private:
  test_support::TemporaryFolder temp_;
};

}  // namespace extract_test

// The regression table of malformed archives in tests/fuzz/regressions: each one extracted
// into a sandbox with the result it must give and nothing outside the destination. Inputs the
// fuzzer catches a fault with go into that folder and get a row here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tests/extract/extraction_fixture.h"
#include "tests/support/host_command.h"

namespace extract_test {
namespace {

const std::map<std::string, int> kExpectedResults = {
    {"central-directory-offset-beyond-the-end.zip", 0},
    {"central-name-length-past-the-end.zip", 0},
    {"compressed-size-beyond-the-end-deflated.zip", 0},
    {"compressed-size-beyond-the-end-stored.zip", 0},
    {"entry-count-65535-with-one-record.zip", 0},
    {"extended-timestamp-block-longer-than-the-field.zip", 1},
    {"local-header-offset-beyond-the-end.zip", 0},
    {"uncompressed-size-understated.zip", 0},
    {"zip64-locator-pointing-nowhere.zip", 0},
};

TEST_F(Extraction, EveryRegressionInputGivesItsResultAndStaysInside) {
  std::set<std::string> seen;
  for (const auto& entry :
       fs::directory_iterator(test_support::BuildMachinePath(FUZZ_REGRESSIONS_DIR))) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    seen.insert(name);
    const auto expected = kExpectedResults.find(name);
    ASSERT_NE(expected, kExpectedResults.end()) << "an input without a row in the table";
    fs::remove_all(Destination());
    fs::copy_file(entry.path(), ArchivePath(), fs::copy_options::overwrite_existing);
    EXPECT_EQ(Extract(), expected->second);
    for (const std::string& path : Tree()) {
      EXPECT_TRUE(path == "archive.zip" || path == "dest" || path.starts_with("dest/")) << path;
    }
  }
  EXPECT_EQ(seen.size(), kExpectedResults.size()) << "a row without its input";
}

}  // namespace
}  // namespace extract_test

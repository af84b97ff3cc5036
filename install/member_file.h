#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "install/archive_reader.h"
#include "install/member_group.h"
#include "platform/file_time.h"

// What the writing of one member leaves for the next: kept for the whole extraction.
struct MemberWriting {
  // The folder whose making the last file member asked for: a member in the same folder asks for
  // nothing (members come a folder at a time, and whether the folder is there shows when the file
  // is created).
  std::string parent_made;
  std::vector<unsigned char> gathered;  // GatheredWrites' buffer
};

// Hands a member's inflated data to the sink piece by piece; true when all of it arrived intact
// (every piece taken, its stated size, its CRC-32).
using MemberCopy = std::function<bool(const ArchiveReader::MemberData::PieceSink& sink)>;

// Writes one file member to `output_path` (a path that ends in a separator makes a folder
// instead): parent folders first, then the file, created always with the member's creation
// attributes and filled with its data by `copy`, then its times; once it is whole it joins
// `group`, to be put at its name with the group's other files. True when the whole member
// arrived intact (and, where that filled the group, the group took its places). On failure the
// name keeps what it had: an earlier file, whole, or nothing.
bool WriteMemberFile(const MemberCopy& copy, const MemberInfo& info,
                     const platform::FileTimes& times, std::string_view output_path,
                     MemberGroup& group, MemberWriting& writing);

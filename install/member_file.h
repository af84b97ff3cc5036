#pragma once

#include <string_view>

#include "install/archive_reader.h"
#include "platform/file_time.h"

// Writes one file member to `output_path` (a path that ends in a separator makes a folder
// instead): parent folders first, then the file, created always with the member's creation
// attributes and filled with its inflated data piece by piece, then its times, and put at its
// name once it is whole. True when the whole member arrived intact and took its place. On
// failure the name keeps what it had: an earlier file, whole, or nothing.
bool WriteMemberFile(ArchiveReader::MemberData& data, const MemberInfo& info,
                     const platform::FileTimes& times, std::string_view output_path);

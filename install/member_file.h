#pragma once

#include <string_view>

#include "install/archive_reader.h"
#include "platform/file_time.h"

// Writes one file member to `output_path` (a path that ends in a separator makes a folder
// instead): parent folders first, then the file, created always with the member's creation
// attributes and filled with its inflated data piece by piece, then its times. True when the
// whole member arrived intact. On failure the file stays as far as it was written.
bool WriteMemberFile(ArchiveReader::MemberData& data, const MemberInfo& info,
                     const platform::FileTimes& times, std::string_view output_path);

#include "install/member_file.h"

#include <string>
#include <utility>

#include "common/gbk.h"
#include "install/folder_rules.h"
#include "install/gathered_writes.h"
#include "install/member_attributes.h"
#include "install/path_text.h"
#include "platform/files.h"

bool WriteMemberFile(const MemberCopy& copy, const MemberInfo& info,
                     const platform::FileTimes& times, std::string_view output_path,
                     MemberGroup& group, MemberWriting& writing) {
  // A file of the group that will take this name, or a folder's above it, takes it first.
  if (group.Blocks(output_path) && !group.Place()) return false;
  if (EndsWithSeparator(output_path)) {  // a name that ends in a separator: a folder, no file
    CreateSingleFolder(output_path);
    return true;
  }
  const std::string_view parent = ParentFolder(output_path).value_or(std::string_view());
  if (parent.empty() || parent != writing.parent_made) {
    if (!CreateParentFolders(output_path)) return false;
    writing.parent_made = parent;
  }
  const std::string path(output_path);
  platform::NewFile file =
      platform::CreateAlways(path.c_str(), CreationAttributes(info.external_attributes));
  if (!file.IsOpen()) return false;

  GatheredWrites writes(file, writing.gathered, info.uncompressed_size);
  const bool intact =
      copy([&writes](std::span<const unsigned char> piece) { return writes.Add(piece); });
  // Data that is damaged, ends before its stated size or doesn't match its CRC-32 is not the
  // member: it never reaches the name, which keeps what it had; nor does one the disk took only
  // in part.
  if (!intact || !writes.Finish()) return false;

  if (file.IsDiskFile()) file.SetTimes(times);
  return group.Add(std::move(file), path, info.uncompressed_size);
}

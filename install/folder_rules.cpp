#include "install/folder_rules.h"

#include <string>

#include "common/gbk.h"
#include "install/path_text.h"
#include "platform/files.h"

namespace {

bool Created(platform::FolderResult result) {
  return result == platform::FolderResult::kCreated ||
         result == platform::FolderResult::kAlreadyExists;
}

}  // namespace

bool CreateSingleFolder(std::string_view path) {
  if (path.empty()) return false;
  if (path.size() == 2 && path[1] == ':') return true;
  const std::string folder(path);
  const platform::FolderResult result = platform::CreateFolder(folder.c_str());
  if (result != platform::FolderResult::kPathNotFound) return Created(result);
  const auto parent = ParentFolder(path);
  if (!parent || parent->size() > kMaxPathBytes || !CreateSingleFolder(*parent)) return false;
  return Created(platform::CreateFolder(folder.c_str()));
}

bool CreateFolderChain(std::string_view path) {
  std::string full(path);
  if (!EndsWithSeparator(full)) full.push_back('\\');
  bool created = true;
  ForEachSeparator(full, [&](std::size_t at) {
    if (!created) return;
    const std::string level = full.substr(0, at + 1);
    created = platform::PathExists(level.c_str()) || CreateSingleFolder(level);
  });
  return created;
}

bool CreateParentFolders(std::string_view file_path) {
  const auto parent = ParentFolder(file_path);
  return !parent || CreateSingleFolder(*parent);
}

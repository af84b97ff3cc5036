/*
 * Makes missing folders either by trying the path and climbing to its parent when it isn't found,
 * or by probing upward for an existing level and then creating downward. Both ways end in the same
 * recursive routine. A file's parents are made the first way.
 */
#include "install/folder_rules.h"

#include <string>
#include <vector>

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
  std::vector<std::size_t> level_ends;  // the separator after each level
  ForEachSeparator(full, [&](std::size_t at) { level_ends.push_back(at); });
  // Looked for from the bottom up: a chain mostly exists but for its last levels, and a level
  // that exists has every level above it.
  std::size_t missing = level_ends.size();
  // Afterwards `missing` is the index of the first level to create: for "D:\a\b" with "D:\a"
  // there, the separators are at 2, 4 and 6, and it stops at 2, so only "D:\a\b\" is created.
  while (missing > 0 &&
         !platform::PathExists(full.substr(0, level_ends[missing - 1] + 1).c_str())) {
    --missing;
  }
  for (; missing < level_ends.size(); ++missing) {
    if (!CreateSingleFolder(full.substr(0, level_ends[missing] + 1))) return false;
  }
  return true;
}

bool CreateParentFolders(std::string_view file_path) {
  const auto parent = ParentFolder(file_path);
  // A path without a parent needs no folder, so it succeeds.
  return !parent || CreateSingleFolder(*parent);
}

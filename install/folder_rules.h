#pragma once

#include <string_view>

// Creating folders the way the extraction does. Paths are GBK; '\' and '/' both separate.

// One folder. A path that Windows reports as not found gets its parent created first (by this
// same rule) and is then tried once more. An empty path fails; a bare drive ("D:") counts as
// created; a folder or file already there counts as success.
bool CreateSingleFolder(std::string_view path);

// Every level of the path that doesn't exist yet (found from the bottom up), from the top down,
// each by the single-folder rule. The first level that can't be created ends it with failure.
bool CreateFolderChain(std::string_view path);

// The parent folders of a file's path, by the single-folder rule. False when they can't be made,
// or can't be made to last (their names not flushed): no file is to be placed there.
bool CreateParentFolders(std::string_view file_path);

#pragma once

#include <string>
#include <vector>

// Makes the payload archive from a publisher's folder, the same bytes from the same folder on any
// machine: every regular file and folder under it, in the order of their stored names' bytes (a
// folder before what it holds), names stored as GBK (GB18030 where GBK lacks a character, with the
// program's codec), files deflated at the best level with each one's modification time kept (to
// the second, in an extended timestamp the installation sets it from). Nothing else about the
// folder or the machine reaches the archive. A link, a special file, a name that isn't UTF-8 or a
// time an archive can't hold is refused: one line each, "NAME: reason", and no archive is left.
// Paths are this system's own (UTF-8).
std::vector<std::string> PackFolder(const std::string& folder, const std::string& archive);

#pragma once

#include <string>
#include <vector>

// What a publisher reads before shipping an archive as the payload: its members as the installation
// will make them (names as Windows shows them, sizes, modification times in UTC), the longest path
// and how long an installation folder may be for it, the room a first installation needs, and
// the files usually shipped by mistake (a version-control folder, a desktop's own files, editor
// backups), as warnings. Lines in UTF-8; the archive's path in GBK, as the program's paths are.
std::vector<std::string> ListPayload(const std::string& archive_path);

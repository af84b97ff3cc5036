#pragma once

#include <optional>
#include <string>

namespace platform {

// The separator that the system's own folder paths use.
#ifdef _WIN32
inline constexpr char kNativeSeparator = '\\';
#else
inline constexpr char kNativeSeparator = '/';
#endif

// The path of special folder `number` as GBK bytes, or nothing when the system gives no such
// folder or its path can't be written in GBK:
//   3  the current user's desktop folder,
//   8  the current user's roaming application-data folder,
//   11 the temporary-files folder, private to the current user: nothing when there is no such
//      folder that only the user can reach.
// Only the temporary-files folder is created when missing (private to the user). The others are
// reported as the system gives them: Linux, as configured, whether they exist or not; Windows,
// only when they exist.
std::optional<std::string> SpecialFolderPath(int number);

}  // namespace platform

#pragma once

#include <optional>
#include <string>
#include <string_view>

// A file that replaces another is made beside it under a name of the layer's own,
// "~vm<process>-<number>.new" (hexadecimal), and then takes the other's place. One that never
// does (the process was ended in between, or the file was held when it should have gone) is a
// leftover: the next file replaced in that folder sweeps the folder of leftovers whose process
// has ended. Nothing else is ever removed: no name of another's making, no file still held.
namespace platform {

// The name beside a file for this process's `number`th new file.
std::string NewFileName(unsigned long process, unsigned number);

// The name for this process's next new file: a number of its own each time, on every thread.
std::string NextNewFileName(unsigned long process);

// The process that made a file of that name, or nothing for a name of another's making.
std::optional<unsigned long> MakerOfNewFile(std::string_view name);

// Whether the folder has not been swept yet by this process; marks it swept.
bool FirstSweepOf(const std::string& folder);

// Every folder counts as not swept again.
void ForgetSweeps();

}  // namespace platform

#pragma once

#include <functional>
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

// Runs `sweep` for the folder the first time this process asks (every time with `again`), and
// marks it swept. A sweep runs under one lock, so that a file another thread makes in the folder
// after asking comes after the sweep: between its creation and its lock a sweep would take a
// new file of this process's number for an earlier one's leftover.
void SweepOnce(const std::string& folder, bool again, const std::function<void()>& sweep);

// Every folder counts as not swept again.
void ForgetSweeps();

}  // namespace platform

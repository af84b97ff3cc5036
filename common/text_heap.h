#pragma once

#include <cstddef>
#include <memory>

// The process-wide heap that owned Texts and byte blocks come from. A request it can't satisfy is
// a fatal error that tells how many bytes were asked for; it never returns null.
std::unique_ptr<char[]> AllocateText(std::size_t bytes);
std::unique_ptr<unsigned char[]> AllocateBytes(std::size_t bytes);

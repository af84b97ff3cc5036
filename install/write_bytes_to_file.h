#pragma once

#include <initializer_list>

#include "common/byte_block.h"
#include "common/text.h"

// Writes the blocks' bytes, in order and without their heads, to the file `file_name`, which is
// created or else truncated. Returns 1 when every block was written, 0 otherwise: at once for an
// empty name (nothing is touched), when the file can't be opened, or when a write fails (what was
// written stays). While it writes, the file is held exclusively.
int WriteBytesToFile(TextPiece file_name, std::initializer_list<ByteBlockView> blocks);

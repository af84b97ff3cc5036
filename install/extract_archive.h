#pragma once

#include <functional>

#include "common/text.h"

// The progress event of the ZIP component: the percentage done after each member and once more
// at the end. A handler that returns false stops the extraction after that report.
using ExtractProgressHandler = std::function<bool(int percent)>;

// Extracts every member of the ZIP archive at `archive_path` into the folder `destination`,
// creating it first when it is missing. Results:
//   1  the member list was worked through to its real end (or a handler stopped it);
//   0  the extraction failed; what was written before the failure stays;
//  -1  an argument is missing, the destination is empty or nothing exists at the archive path;
//      nothing was done.
// Members are refused (result 0) when their names would lead outside the destination, when a
// path would be longer than 259 bytes, when their local header disagrees with the central
// record, when they are encrypted or use a method other than stored or deflate, and when their
// data is damaged or doesn't match its CRC-32.
int ExtractArchive(TextPiece archive_path, TextPiece destination,
                   const ExtractProgressHandler& handler = nullptr);

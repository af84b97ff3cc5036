#pragma once

// The application's archive as a byte block in read-only data: int32 1, int32 length, then the
// archive bytes. It is never modified or freed.
extern "C" const unsigned char PayloadBlock[];

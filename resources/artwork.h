#pragma once

// The window's artwork, compiled into read-only data as byte blocks (int32 1, int32 length, then
// the file's bytes); read them with ByteBlockView.
extern "C" const unsigned char BackgroundPicture[];  // PNG 696 x 382, the window's background
extern "C" const unsigned char LogoPicture[];        // PNG 240 x 240, the picture of 图片框1
extern "C" const unsigned char WindowIcon[];         // ICO: 32 x 32 bitmap, 48 and 64 PNGs

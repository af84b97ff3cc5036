#pragma once

#include <cstdint>

#include "common/text.h"
#include "platform/window.h"

// Reading and writing control properties, by window id, control id and property index, from any
// thread. Integers and booleans come back by value (booleans as 1 or 0); a Text comes back as a
// new Text the caller releases, and an empty text comes back null. A written Text is copied; a
// null Text is written as the empty text.
using WindowId = std::uint32_t;
using ControlId = std::uint32_t;

template <typename Value>
Value ReadProperty(WindowId window, ControlId control, int index);
template <>
int ReadProperty<int>(WindowId window, ControlId control, int index);
template <>
Text ReadProperty<Text>(WindowId window, ControlId control, int index);

void WriteProperty(WindowId window, ControlId control, int index, int value);
void WriteProperty(WindowId window, ControlId control, int index, TextPiece value);

/*
 * Passes typed property reads and writes on to the platform layer, converting between its
 * std::string and Text on the way.
 */
#include "common/property_access.h"

#include <string>

template <>
int ReadProperty<int>(WindowId window, ControlId control, int index) {
  return platform::ReadIntegerProperty(window, control, index);
}

template <>
Text ReadProperty<Text>(WindowId window, ControlId control, int index) {
  const std::string value = platform::ReadTextProperty(window, control, index);
  // Copy would turn zero bytes into an owned, non-null Text, so the empty case returns early to
  // come back null.
  if (value.empty()) return Text();
  return Text::Copy(value.data(), value.size());
}

void WriteProperty(WindowId window, ControlId control, int index, int value) {
  platform::WriteIntegerProperty(window, control, index, value);
}

void WriteProperty(WindowId window, ControlId control, int index, TextPiece value) {
  platform::WriteTextProperty(window, control, index, value.Get() == nullptr ? "" : value.Get());
}

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/lifecycle.h"
#include "platform/window_description.h"

// The window-and-control layer: the life of the program's window and access to its controls.
namespace platform {

// Builds the window from its description, raises its created event and shows it. A window that
// can't be built is a fatal error.
void LoadStartupWindow(const WindowDescription& description);

// Dispatches window messages on the main thread until the last window is destroyed; returns at
// once when no window exists.
void RunMessageLoop();

// Property indexes that every control type shares.
inline constexpr int kPropertyLeft = 0;
inline constexpr int kPropertyTop = 1;
inline constexpr int kPropertyWidth = 2;
inline constexpr int kPropertyHeight = 3;
inline constexpr int kPropertyTag = 4;
inline constexpr int kPropertyVisible = 5;
inline constexpr int kPropertyDisabled = 6;
inline constexpr int kPropertyMousePointer = 7;
// The control types' own properties that the program uses.
inline constexpr int kEditBoxText = 8;
inline constexpr int kLabelCaption = 8;
inline constexpr int kButtonCaption = 10;
inline constexpr int kTabPanelCurrentPage = 12;
inline constexpr int kProgressBarPosition = 13;
inline constexpr int kDialogFileName = 10;

// Property access, callable from any thread. A change that the window thread must make is handed
// to it and waited for, so each call returns only after the change has been handled. A window id
// that names no loaded window, or an own property (index 8 up) of a destroyed window, is a fatal
// error; once the window has been closed and the process is ending, a call from another thread
// waits for the end instead.
int ReadIntegerProperty(std::uint32_t window, std::uint32_t control, int index);
std::string ReadTextProperty(std::uint32_t window, std::uint32_t control, int index);
void WriteIntegerProperty(std::uint32_t window, std::uint32_t control, int index, int value);
void WriteTextProperty(std::uint32_t window, std::uint32_t control, int index,
                       std::string_view value);

// Shows the common dialog `control` modally; the window takes no input meanwhile. 1 when the user
// confirms (the file-name property then holds the full path), 0 when the user cancels.
int OpenDialog(std::uint32_t window, std::uint32_t control);

}  // namespace platform

#pragma once

#include "common/property_access.h"
#include "platform/window_description.h"

// SetupWindow, the program's only window, and its controls.
inline constexpr WindowId SetupWindow = 0x52010001;

// On the window.
inline constexpr ControlId 图片框1 = 0x16010006;
inline constexpr ControlId 选择夹1 = 0x16010005;
inline constexpr ControlId 按钮2 = 0x16010014;
inline constexpr ControlId ZIP压缩1 = 0x16010021;
// Page 0, welcome.
inline constexpr ControlId 标签1 = 0x16010009;
inline constexpr ControlId 标签2 = 0x1601000a;
inline constexpr ControlId 标签3 = 0x1601000b;
inline constexpr ControlId 标签4 = 0x1601000e;
inline constexpr ControlId 按钮1 = 0x16010007;
// Page 1, installation location.
inline constexpr ControlId 标签5 = 0x1601000f;
inline constexpr ControlId 编辑框1 = 0x16010010;
inline constexpr ControlId 按钮4 = 0x16010016;
inline constexpr ControlId 标签6 = 0x16010015;
inline constexpr ControlId 按钮3 = 0x16010011;
inline constexpr ControlId 通用对话框1 = 0x1601001a;
// Page 2, installing.
inline constexpr ControlId 标签7 = 0x1601001d;
inline constexpr ControlId 进度条1 = 0x1601001e;
// Page 3, finished.
inline constexpr ControlId 标签8 = 0x16010022;
inline constexpr ControlId 标签9 = 0x16010023;

// The window description: the window's settings and every control with its place, texts, fonts,
// colours, page and click handler.
const platform::WindowDescription& SetupWindowDescription();

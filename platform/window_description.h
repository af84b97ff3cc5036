#pragma once

#include <cstdint>
#include <span>

// A window described as data: the window's own settings and one table of controls. The layer
// builds the window from it; nothing about a particular control is known to the layer.
namespace platform {

using EventHandler = void (*)();

enum class ControlType {
  kPictureBox,    // a picture stretched to fill the box
  kTabPanel,      // pages of controls; headers hidden, so a plain panel
  kButton,        // push button
  kLabel,         // text on the button-face colour
  kEditBox,       // single-line edit
  kProgressBar,   // horizontal, in blocks, range 0..100
  kZipComponent,  // invisible
  kCommonDialog,  // invisible; a save-file dialog
};

// On the window itself rather than on a page of the tab panel.
inline constexpr int kOnWindow = -1;

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

struct Font {
  int pixel_height = 0;  // character height in pixels; 0 for the default GUI font
  bool bold = false;
};

// Options of a save-file dialog.
struct DialogOptions {
  bool confirm_overwrite = false;
  bool path_must_exist = false;
  bool file_must_exist = false;
  bool hide_read_only = false;
};

struct ControlDescription {
  const char* name;  // GBK, as the description names it ("按钮1")
  std::uint32_t id;
  ControlType type;
  int page;  // kOnWindow, or the page of the tab panel
  int left;
  int top;
  int width;
  int height;
  const char* text = "";  // caption or text, GBK
  Font font{};
  Colour text_colour{};
  bool default_button = false;               // Enter presses it while its page shows
  bool word_wrap = false;                    // label text wrapped from the top edge
  int page_count = 0;                        // tab panel
  std::span<const unsigned char> picture{};  // picture box: PNG bytes
  DialogOptions dialog{};
  EventHandler on_click = nullptr;
  // What a screen reader calls the control, GBK, where its own text says too little (a "..."
  // caption) or it has none (a picture); null: the control's own text.
  const char* accessible_name = nullptr;
  // A label whose caption names the control for a screen reader (the prompt above an edit box);
  // 0: none. Followed whenever the label's caption changes.
  std::uint32_t labelled_by = 0;
};

struct WindowDescription {
  std::uint32_t id;
  const char* name;     // GBK, as the description names it
  const char* caption;  // GBK
  int outer_width;      // including frame and title bar
  int outer_height;
  std::span<const unsigned char> icon;        // ICO bytes
  std::span<const unsigned char> background;  // PNG bytes, stretched over the client area
  EventHandler on_created;
  // The controls; those that share a parent are listed in stacking order, the first on top.
  std::span<const ControlDescription> controls;
};

// The outer size is given for a classic Windows frame: 3 pixels on each side and a 22-pixel
// caption. What every layer keeps is the client area inside it, 501 x 290 for the setup window;
// the frame is whatever the system draws around that.
inline constexpr int kClassicFrameWidth = 3;
inline constexpr int kClassicCaptionHeight = 22;
constexpr int ClientWidth(const WindowDescription& window) {
  return window.outer_width - 2 * kClassicFrameWidth;
}
constexpr int ClientHeight(const WindowDescription& window) {
  return window.outer_height - 2 * kClassicFrameWidth - kClassicCaptionHeight;
}

}  // namespace platform

/*
 * Carries out property reads and writes on the stored values of the loaded window, and passes to
 * the live controls what those values don't hold. An access first goes through Reach, which finds
 * the control or ends in a fatal error, and only then is the index looked at. Writes to common
 * properties store the new value before telling LiveControls, which is handed the whole
 * ControlState. Page changes keep the same order through current_page, on which ShouldShow
 * depends. Once `destroyed` is set, the common properties go on working from the stored values
 * alone.
 */
#include "platform/layer/window_state.h"

#include <algorithm>
#include <tuple>

#include "platform/common/gb18030.h"
#include "platform/fatal_error.h"
#include "platform/text_codec.h"
#include "platform/window.h"

namespace platform::layer {
namespace {

// 0x and eight upper-case digits, written by hand: the Windows runtime's printf family would add
// 20 KB to the program for this alone.
std::string Hex(std::uint32_t value) {
  // Digits are filled in from the right and the places not reached keep their '0': 0x1A2 gives
  // 0x000001A2. A 32-bit value takes at most eight steps, so the loop stops before the 'x'.
  std::string text = "0x00000000";
  for (auto digit = text.rbegin(); value != 0; ++digit, value >>= 4) {
    *digit = "0123456789ABCDEF"[value & 0xF];
  }
  return text;
}

// Text that can't be converted becomes empty, so a fatal error still shows the rest of its
// message.
std::string Gbk(const char* utf8) {
  return Utf8ToGbk(utf8).value_or(std::string());
}

// The fatal error of a property access: names the error, the window and the control.
[[noreturn]] void AccessFailed(const char* what_utf8, const WindowState* window,
                               std::uint32_t window_id, std::uint32_t control_id, int index,
                               const char* control_name) {
  std::string message = Gbk((std::string("致命错误：") + what_utf8 + "\n窗口：").c_str());
  // The name is given only when the id matches; otherwise it would name the loaded window instead
  // of the one asked for.
  if (window != nullptr && window->description->id == window_id) {
    message += window->description->name;
    message += " ";
  }
  message += "(" + Hex(window_id) + ")" + Gbk("\n控件：");
  if (control_name != nullptr) message += std::string(control_name) + " ";
  message += "(" + Hex(control_id) + ")" + Gbk("\n属性：") + std::to_string(index);
  FatalError(message);
}

// The window and the control of an access, each a fatal error when missing; and whether the
// property can be reached: a type's own property (index 8 up) needs the live control, while the
// common ones (0 to 7) only read or record the stored value once the window has been destroyed.
ControlState* Reach(WindowState* window, std::uint32_t window_id, std::uint32_t control_id,
                    int index, bool from_other_thread) {
  // The checks go from window to control to destroyed, since each later one relies on what the
  // earlier one found. Null comes back in one case only: another thread asking for an own property
  // of a destroyed window.
  if (window == nullptr || window->description->id != window_id) {
    AccessFailed("没有这个窗口", window, window_id, control_id, index, nullptr);
  }
  ControlState* control = window->Find(control_id);
  if (control == nullptr) {
    AccessFailed("窗口中没有这个控件", window, window_id, control_id, index, nullptr);
  }
  if (index < 8 || !window->destroyed) return control;
  if (from_other_thread) return nullptr;  // the process is ending; the change no longer matters
  AccessFailed("窗口已被销毁", window, window_id, control_id, index, control->description->name);
}

// The page is kept in WindowState::current_page, so the integer accessors must catch this index
// before they turn to the live control.
bool IsTabPanelPage(const ControlState& control, int index) {
  return control.description->type == ControlType::kTabPanel && index == kTabPanelCurrentPage;
}
bool IsDialogName(const ControlState& control, int index) {
  return control.description->type == ControlType::kCommonDialog && index == kDialogFileName;
}

// The longest start of GBK text that ends on a whole character within `limit` bytes: a name cut
// inside a two- or four-byte code would end in half a character.
std::string WholeCharactersWithin(const std::string& text, std::size_t limit) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = CodeLength(text, end);
    // With a limit of 259 and 130 two-byte characters, `end` reaches 258; the next character would
    // make 260, so 258 bytes are kept.
    if (end + length > limit) break;
    end += length;
  }
  return text.substr(0, end);
}

}  // namespace

// Only pointers to the description and its controls are kept, so both must outlive this state.
WindowState::WindowState(const WindowDescription& window) : description(&window) {
  controls.reserve(window.controls.size());
  for (const ControlDescription& control : window.controls) {
    ControlState state;
    state.description = &control;
    // The two components have no visible window; every other control is marked visible.
    state.visible =
        control.type != ControlType::kZipComponent && control.type != ControlType::kCommonDialog;
    state.left = control.left;
    state.top = control.top;
    state.width = control.width;
    state.height = control.height;
    state.dialog_file_name = control.text;
    state.text = control.text;
    // At least one page is kept even if the description gives 0, because the upper bound of the
    // clamp in ShowPage must not fall below 0.
    if (control.type == ControlType::kTabPanel) page_count = std::max(1, control.page_count);
    controls.push_back(std::move(state));
  }
}

// The result points into `controls`, so it holds only while that vector isn't resized. If two
// controls shared an id, the first would be found.
ControlState* WindowState::Find(std::uint32_t control_id) {
  for (ControlState& control : controls) {
    if (control.description->id == control_id) return &control;
  }
  return nullptr;
}

ControlState* WindowState::Panel() {
  for (ControlState& control : controls) {
    if (control.description->type == ControlType::kTabPanel) return &control;
  }
  return nullptr;
}

// The stored visible and disabled flags play no part, and unlike ShouldShow there is no exception
// for kOnWindow.
ControlState* WindowState::DefaultButtonOfCurrentPage() {
  for (ControlState& control : controls) {
    const ControlDescription& description = *control.description;
    if (description.type == ControlType::kButton && description.default_button &&
        description.page == current_page) {
      return &control;
    }
  }
  return nullptr;
}

std::size_t WindowState::IndexOf(const ControlState& control) const {
  // The index comes from the address, so `control` must be an element of `controls` itself, not a
  // copy.
  return static_cast<std::size_t>(&control - controls.data());
}

bool WindowState::ShouldShow(const ControlState& control) const {
  const int page = control.description->page;
  // The stored flag is left alone when a page is hidden, so a control comes back with its page
  // unless the program has cleared the flag.
  return control.visible && (page == kOnWindow || page == current_page);
}

void SortInTabOrder(std::vector<const ControlState*>& controls) {
  const auto key = [](const ControlState* control) {
    const int page = control->description->page;
    return std::tuple(page == kOnWindow ? 1 << 20 : page, control->top, control->left);
  };
  // Controls at the same position on the same page keep the order they came in.
  std::stable_sort(
      controls.begin(), controls.end(),
      [&key](const ControlState* a, const ControlState* b) { return key(a) < key(b); });
}

void ShowPage(WindowState& window, LiveControls& live, int page) {
  // With three pages, 7 becomes 2 and -1 becomes 0. This must be set before the calls below, since
  // ApplyVisibility follows ShouldShow, which reads it.
  window.current_page = std::clamp(page, 0, window.page_count - 1);
  if (window.destroyed) return;
  // Comes before the first loop because a realisation may only now make the controls that the loop
  // shows.
  live.PageToShow(window.current_page);
  for (const ControlState& control : window.controls) {
    if (control.description->page == window.current_page) live.ApplyVisibility(control);
  }
  for (const ControlState& control : window.controls) {
    const int control_page = control.description->page;
    // The window's own controls are skipped in both loops: their visibility doesn't depend on the
    // page.
    if (control_page != kOnWindow && control_page != window.current_page) {
      live.ApplyVisibility(control);
    }
  }
  live.PageShown();
}

int ReadInteger(WindowState* window, LiveControls& live, std::uint32_t window_id,
                std::uint32_t control_id, int index, bool from_other_thread) {
  const ControlState* control = Reach(window, window_id, control_id, index, from_other_thread);
  if (control == nullptr) return 0;
  switch (index) {
    case kPropertyLeft:
      return control->left;
    case kPropertyTop:
      return control->top;
    case kPropertyWidth:
      return control->width;
    case kPropertyHeight:
      return control->height;
    case kPropertyVisible:
      return control->visible ? 1 : 0;
    case kPropertyDisabled:
      return control->disabled ? 1 : 0;
    case kPropertyMousePointer:
      return control->mouse_pointer;
    default:
      break;
  }
  // Answered from the stored page, so a realisation isn't asked for it.
  if (IsTabPanelPage(*control, index)) return window->current_page;
  return live.ReadOwnInteger(*control, index);
}

std::string ReadText(WindowState* window, LiveControls& live, std::uint32_t window_id,
                     std::uint32_t control_id, int index, bool from_other_thread) {
  const ControlState* control = Reach(window, window_id, control_id, index, from_other_thread);
  if (control == nullptr) return {};
  if (index == kPropertyTag) return control->tag;
  if (IsDialogName(*control, index)) return control->dialog_file_name;
  // A common property other than the tag has no text form, so it reads as empty and the live
  // control isn't asked.
  if (index < 8) return {};
  return live.ReadOwnText(*control, index);
}

void WriteInteger(WindowState* window, LiveControls& live, std::uint32_t window_id,
                  std::uint32_t control_id, int index, int value, bool from_other_thread) {
  ControlState* control = Reach(window, window_id, control_id, index, from_other_thread);
  if (control == nullptr) return;
  // Reach lets indexes 0 to 7 through after the window is destroyed, so the cases below must check
  // this before they touch a live control.
  const bool live_control = !window->destroyed;
  switch (index) {
    // One assignment serves all four: the conditional picks the field to write, so kPropertyTop
    // changes `top` and leaves the other three as they were.
    case kPropertyLeft:
    case kPropertyTop:
    case kPropertyWidth:
    case kPropertyHeight:
      (index == kPropertyLeft    ? control->left
       : index == kPropertyTop   ? control->top
       : index == kPropertyWidth ? control->width
                                 : control->height) = value;
      if (live_control) live.ApplyGeometry(*control);
      return;
    case kPropertyVisible:
      // Any non-zero value counts as true, so writing 5 reads back as 1.
      control->visible = value != 0;
      // Setting the flag on a control of another page shows nothing yet; ShouldShow also wants its
      // page to be current.
      if (live_control) live.ApplyVisibility(*control);
      return;
    case kPropertyDisabled:
      control->disabled = value != 0;
      if (live_control) live.ApplyDisabled(*control);
      return;
    case kPropertyMousePointer:
      control->mouse_pointer = value;
      return;
    default:
      break;
  }
  if (IsTabPanelPage(*control, index)) {
    // ShowPage clamps the number, so the page read back may differ from the value written.
    ShowPage(*window, live, value);
  } else if (index >= 8) {
    live.WriteOwnInteger(*control, index, value);
  }
}

void WriteText(WindowState* window, LiveControls& live, std::uint32_t window_id,
               std::uint32_t control_id, int index, const std::string& value,
               bool from_other_thread) {
  ControlState* control = Reach(window, window_id, control_id, index, from_other_thread);
  if (control == nullptr) return;
  if (index == kPropertyTag) {
    control->tag = value;
  } else if (IsDialogName(*control, index)) {
    // Cut to 259 bytes, which leaves room for the terminating zero in the dialog's 260-byte
    // buffer.
    control->dialog_file_name = WholeCharactersWithin(value, kDialogNameLimit);
  } else if (index >= 8) {
    live.WriteOwnText(*control, index, value);
  }
}

}  // namespace platform::layer

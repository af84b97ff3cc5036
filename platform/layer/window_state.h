#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_description.h"

// What every realisation of the window layer keeps of the one window the program loads, and the
// property access on top of it: the look-up, the reach check, the stored common properties, the
// tab panel's pages and the fatal errors with their wording. A realisation adds the live controls.
namespace platform::layer {

// The save dialog's name buffer holds 260 bytes: names and paths of up to 259.
inline constexpr std::size_t kDialogNameLimit = 259;

// A control's stored values: its description and the common properties.
struct ControlState {
  const ControlDescription* description = nullptr;
  bool visible = true;  // the stored visible flag
  bool disabled = false;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string tag;
  int mouse_pointer = 0;
  std::string dialog_file_name;  // common dialog, GBK
  // A button's, label's or edit box's text (GBK) and a progress bar's position, for a realisation
  // that makes a control only when its page first shows: the truth until the control exists.
  std::string text;
  int position = 0;
};

struct WindowState {
  explicit WindowState(const WindowDescription& window);

  const WindowDescription* description;
  std::vector<ControlState> controls;  // in the description's order
  int current_page = 0;
  int page_count = 1;
  bool destroyed = false;  // closed by the user; only the stored values remain

  ControlState* Find(std::uint32_t control_id);
  ControlState* Panel();
  // The default button of the page shown, if any.
  ControlState* DefaultButtonOfCurrentPage();
  std::size_t IndexOf(const ControlState& control) const;
  // Whether the control's widget is to be shown: its flag is set and it is on the window or on
  // the page shown.
  bool ShouldShow(const ControlState& control) const;
};

// What a realisation does to its live controls. Called on the window thread, only while the
// window has not been destroyed.
class LiveControls {
 public:
  virtual ~LiveControls() = default;
  virtual void ApplyGeometry(const ControlState& control) = 0;
  virtual void ApplyVisibility(const ControlState& control) = 0;  // as ShouldShow says
  virtual void ApplyDisabled(const ControlState& control) = 0;
  // Before the controls of `page` are shown: a realisation that makes a page's controls only when
  // the page first shows makes them now.
  virtual void PageToShow(int /*page*/) {}
  virtual void PageShown() = 0;  // after the controls of a new page were shown
  // The types' own properties (index 8 up) other than the tab panel's page and the dialog's name.
  virtual int ReadOwnInteger(const ControlState& control, int index) = 0;
  virtual std::string ReadOwnText(const ControlState& control, int index) = 0;
  virtual void WriteOwnInteger(const ControlState& control, int index, int value) = 0;
  virtual void WriteOwnText(const ControlState& control, int index, const std::string& value) = 0;
  // Shows the system's save dialog for a common-dialog control, modally: the accepted path as
  // GBK, or nothing when the user cancels. A path longer than the dialog's name buffer, or one
  // that can't be written in GBK, fails as a cancel.
  virtual std::optional<std::string> RunSaveDialog(const ControlState& control) = 0;
};

// The order Tab visits controls in: the page's controls from top to bottom and left to right,
// then the window's own.
void SortInTabOrder(std::vector<const ControlState*>& controls);

// Live controls of no window: what an access is given while no window is loaded, which the
// look-up turns into a fatal error before anything live is touched.
class NoLiveControls final : public LiveControls {
 public:
  void ApplyGeometry(const ControlState&) override {}
  void ApplyVisibility(const ControlState&) override {}
  void ApplyDisabled(const ControlState&) override {}
  void PageShown() override {}
  int ReadOwnInteger(const ControlState&, int) override { return 0; }
  std::string ReadOwnText(const ControlState&, int) override { return {}; }
  void WriteOwnInteger(const ControlState&, int, int) override {}
  void WriteOwnText(const ControlState&, int, const std::string&) override {}
  std::optional<std::string> RunSaveDialog(const ControlState&) override { return std::nullopt; }
};

// Shows page `page`, clamped to the panel's pages. The new page's controls are shown before the
// others are hidden: a focused control that is hidden hands the focus on to the next one shown,
// which is then on the new page rather than the Cancel button, where a typed space would end the
// program.
void ShowPage(WindowState& window, LiveControls& live, int page);

// The property access on the window thread. `window` is the loaded window or null; `live` its
// live controls. A window id that names no loaded window, a control the window doesn't hold, or
// an own property (index 8 up) of a destroyed window asked for on the window thread is a fatal
// error; asked for from another thread the process is ending and the access does nothing.
int ReadInteger(WindowState* window, LiveControls& live, std::uint32_t window_id,
                std::uint32_t control_id, int index, bool from_other_thread);
std::string ReadText(WindowState* window, LiveControls& live, std::uint32_t window_id,
                     std::uint32_t control_id, int index, bool from_other_thread);
void WriteInteger(WindowState* window, LiveControls& live, std::uint32_t window_id,
                  std::uint32_t control_id, int index, int value, bool from_other_thread);
void WriteText(WindowState* window, LiveControls& live, std::uint32_t window_id,
               std::uint32_t control_id, int index, const std::string& value,
               bool from_other_thread);

// Runs `access` on the window thread with the loaded window (null when none is loaded) and its
// live controls: at once on that thread, otherwise handed to it and waited for. The property
// functions and the dialog of platform/window.h are built on it.
using WindowAccess =
    std::function<void(WindowState* window, LiveControls& live, bool from_other_thread)>;
void AccessLoadedWindow(const WindowAccess& access);

// What each realisation gives for that, called on the window thread: `use` with its loaded
// window's state and live controls, or with null and controls of no window.
using LoadedWindowUse = std::function<void(WindowState* window, LiveControls& live)>;
void WithLoadedWindow(const LoadedWindowUse& use);

// WithLoadedWindow for a realisation whose loaded window (null when none is loaded) keeps its
// stored values in `state` and whose live controls are a `Controls` made over it for the call.
template <typename Controls, typename Window>
void UseLoadedWindow(Window* window, const LoadedWindowUse& use) {
  if (window == nullptr) {
    NoLiveControls none;
    use(nullptr, none);
    return;
  }
  Controls live(*window);
  use(&window->state, live);
}
// And called from another thread: runs `step` on the window thread and returns once it has run.
// Once the window is gone the process is ending, and this waits for the end instead.
void HandToWindowThread(const std::function<void()>& step);

}  // namespace platform::layer

// The save-file dialog of a common-dialog control: the system's own, modal to the window.
#include <windows.h>
// after windows.h, which it needs
#include <commdlg.h>

#include <optional>
#include <string>

#include "platform/layer/window_state.h"
#include "platform/win32/loaded_window.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_thread.h"
#include "platform/window.h"

namespace platform::win32 {
namespace {

// The accepted path as GBK, or nothing when the user cancels. The name buffer holds 260
// characters; a path that is longer than 259 bytes in GBK, or can't be written in GBK, fails like
// a cancel. The dialog is free to move the current directory to the chosen file's folder.
std::optional<std::string> RunSaveDialog(HWND owner, const layer::ControlState& control) {
  std::wstring name = GbkToWide(control.dialog_file_name).value_or(std::wstring());
  name.resize(MAX_PATH, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = MAX_PATH;
  const DialogOptions& options = control.description->dialog;
  dialog.Flags = OFN_EXPLORER | (options.confirm_overwrite ? OFN_OVERWRITEPROMPT : 0) |
                 (options.path_must_exist ? OFN_PATHMUSTEXIST : 0) |
                 (options.file_must_exist ? OFN_FILEMUSTEXIST : 0) |
                 (options.hide_read_only ? OFN_HIDEREADONLY : 0);
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  std::optional<std::string> path = WideToGbk(name.c_str());
  if (!path || path->empty() || path->size() > layer::kDialogNameLimit) return std::nullopt;
  return path;
}

}  // namespace
}  // namespace platform::win32

namespace platform {

int OpenDialog(std::uint32_t window_id, std::uint32_t control_id) {
  return win32::OnWindowThread([&](bool) {
    win32::LoadedWindow* window = win32::CurrentWindow();
    if (window == nullptr || window->state.description->id != window_id ||
        window->state.destroyed) {
      return 0;
    }
    layer::ControlState* control = window->state.Find(control_id);
    if (control == nullptr || control->description->type != ControlType::kCommonDialog) return 0;
    std::optional<std::string> path = win32::RunSaveDialog(window->window, *control);
    if (!path) return 0;
    control->dialog_file_name = std::move(*path);
    return 1;
  });
}

}  // namespace platform

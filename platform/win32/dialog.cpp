// The save-file dialog of a common-dialog control: the system's own, modal to the window. The
// common dialogs' library (and the printing libraries it brings) is loaded when the dialog first
// opens, from the system folder.
#include <windows.h>
// after windows.h, which it needs
#include <commdlg.h>

#include <optional>
#include <string>

#include "platform/layer/window_state.h"
#include "platform/win32/live_controls.h"
#include "platform/win32/ole.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// The accepted path as GBK, or nothing when the user cancels. The name buffer holds 260
// characters; a path that is longer than 259 bytes in GBK, or can't be written in GBK, fails like
// a cancel. The dialog is free to move the current directory to the chosen file's folder.
std::optional<std::string> ShowSaveDialog(HWND owner, const layer::ControlState& control) {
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
  // The dialog's shell objects expect OLE, which the window initialises once it is up.
  InitialiseOleOnce();
  static auto* const get_save_file_name =
      SystemFunction<decltype(GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
  if (!get_save_file_name(&dialog)) return std::nullopt;
  std::optional<std::string> path = WideToGbk(name.c_str());
  if (!path || path->empty() || path->size() > layer::kDialogNameLimit) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::string> Win32Controls::RunSaveDialog(const layer::ControlState& control) {
  return ShowSaveDialog(window_.window, control);
}

}  // namespace platform::win32

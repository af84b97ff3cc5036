// The shortcut through the system's shell-link object: IShellLinkW for the fields and
// IPersistFile to save it, on the calling thread's own COM initialisation.
#include <objidl.h>
#include <shlobj.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/shortcut.h"
#include "platform/win32/com.h"
#include "platform/win32/replace_file.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

constexpr int kShowCommand = SW_SHOW;  // 5, not SW_SHOWNORMAL

std::optional<std::wstring> Wide(const char* gbk) {
  return GbkToWide(gbk == nullptr ? "" : gbk);
}

}  // namespace

int CreateShortcut(const char* shortcut_file, const char* target, const char* description,
                   const char* arguments, const char* working_directory) {
  // Every field must be GBK: one that isn't gives no shortcut rather than a wrong one.
  const auto file = Wide(shortcut_file);
  const auto path = Wide(target);
  const auto comment = Wide(description);
  const auto parameters = Wide(arguments);
  const auto folder = Wide(working_directory);
  if (!file || !path || !comment || !parameters || !folder) return 0;

  // The worker has no COM of its own; this initialisation is undone before the call returns,
  // after the objects below are released.
  const ComApartment apartment(COINIT_APARTMENTTHREADED);
  ComPtr<IShellLinkW> link;
  if (FAILED(win32::CreateComInstance(CLSID_ShellLink, IID_IShellLinkW, link.Receive()))) {
    return 0;
  }
  const ComPtr<IPersistFile> persist = link.As<IPersistFile>(IID_IPersistFile);
  if (!persist) return 0;

  // Their results don't decide anything: the saved file is what counts.
  link->SetPath(path->c_str());
  link->SetShowCmd(kShowCommand);
  link->SetDescription(comment->c_str());
  link->SetArguments(parameters->c_str());
  link->SetWorkingDirectory(folder->c_str());
  // The shell writes a link through whatever stands at its name, a symbolic link's target
  // included: it is saved beside it and moved over the name instead. A read-only file stays, and
  // the shortcut fails on it.
  const auto full = win32::ExtendedFullPath(*file);
  if (!full) return 0;
  return win32::ReplaceWithNew(*full,
                               [&persist](const std::wstring& name) {
                                 return SUCCEEDED(persist->Save(name.c_str(), TRUE));
                               })
             ? 1
             : 0;
}

}  // namespace platform

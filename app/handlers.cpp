#include "app/handlers.h"

#include "app/globals.h"
#include "app/install_worker.h"
#include "app/setup_window.h"
#include "common/product_names.h"
#include "common/special_folder.h"
#include "platform/files.h"
#include "platform/lifecycle.h"
#include "platform/threads.h"

namespace {

// The wizard only ever moves forward by one page.
void AdvancePage() {
  const int page = ReadProperty<int>(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage);
  WriteProperty(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage, page + 1);
}

}  // namespace

void OnNextClicked() {
  AdvancePage();
  ReleaseText(VersionText);
  VersionText = Text::Literal(kProductVersion);
  // Without the application-data folder there is no default: the name alone would be a folder
  // beside the setup program. The edit box stays empty for the user to fill.
  Text folder = GetSpecialFolder(kApplicationDataFolder);
  Text default_folder = folder.IsNull() ? Text() : ConcatText({folder, kProductName, VersionText});
  ReleaseText(folder);
  ReleaseText(InstallDir);
  InstallDir = std::move(default_folder);
  if (!InstallDir.IsNull()) {
    platform::CreateFolder(InstallDir.Get());  // at once, before the user has chosen anything
  }
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText, InstallDir.OrEmpty());
}

void OnBrowseClicked() {
  Text proposed = ConcatText({kProductName, VersionText});
  WriteProperty(SetupWindow, 通用对话框1, platform::kDialogFileName, proposed);
  ReleaseText(proposed);
  // A cancelled dialog changes nothing: no folder is made and the edit box keeps its text.
  if (platform::OpenDialog(SetupWindow, 通用对话框1) != 1) return;
  Text chosen = ReadProperty<Text>(SetupWindow, 通用对话框1, platform::kDialogFileName);
  platform::CreateFolder(chosen.OrEmpty());
  ReleaseText(chosen);
  Text shown = ReadProperty<Text>(SetupWindow, 通用对话框1, platform::kDialogFileName);
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText, shown);
  ReleaseText(shown);
}

void OnInstallClicked() {
  AdvancePage();
  platform::StartDetachedThread(InstallWorker);
}

void OnCancelClicked() {
  platform::ExitProgram(0);
}

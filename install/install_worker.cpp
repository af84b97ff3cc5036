#include "install/install_worker.h"

#include "app/globals.h"
#include "app/setup_window.h"
#include "common/byte_block.h"
#include "common/special_folder.h"
#include "install/extract_archive.h"
#include "install/payload.h"
#include "install/script_step.h"
#include "install/shortcut_step.h"
#include "install/write_bytes_to_file.h"

namespace {

// The temporary-files folder ends in a separator already; the file system reads the doubled
// separator as one.
Text TemporaryArchivePath() {
  Text folder = GetSpecialFolder(kTemporaryFolder);
  Text path = ConcatText({folder, "\\ifisfisjfisfjisajhduosajfiasj.tmp"});
  ReleaseText(folder);
  return path;
}

// The installation folder is whatever 编辑框1 shows when it is needed.
Text ReadInstallFolder() {
  return ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText);
}

void ShowProgress(int position) {
  WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, position);
}

}  // namespace

void InstallWorker() {
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 1);
  ShowProgress(20);

  Text archive = TemporaryArchivePath();
  WriteBytesToFile(archive, {ByteBlockView(PayloadBlock)});
  ReleaseText(archive);
  ShowProgress(40);

  archive = TemporaryArchivePath();
  Text destination = ReadInstallFolder();
  const int extracted = ExtractArchive(archive, destination);
  ReleaseText(archive);
  ReleaseText(destination);
  ShowProgress(70);

  // The shortcut and the launcher would point at a program that isn't there.
  const bool installed = extracted == 1;
  if (installed) {
    RunShortcutStep(ReadInstallFolder, VersionText);
    RunScriptStep(ReadInstallFolder, VersionText);
  }

  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 0);
  WriteProperty(SetupWindow, 按钮2, platform::kButtonCaption, "完成");
  ShowProgress(100);
  // No failure is reported as success.
  if (!installed) WriteProperty(SetupWindow, 标签8, platform::kLabelCaption, "安装失败");
  const int page = ReadProperty<int>(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage);
  WriteProperty(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage, page + 1);
}

#include "app/install_worker.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/globals.h"
#include "app/setup_window.h"
#include "common/byte_block.h"
#include "common/special_folder.h"
#include "install/archive_reader.h"
#include "install/extract_archive.h"
#include "install/free_space.h"
#include "install/full_path.h"
#include "install/member_group.h"
#include "install/member_path.h"
#include "install/path_text.h"
#include "install/payload.h"
#include "install/script_step.h"
#include "install/shortcut_step.h"
#include "install/write_bytes_to_file.h"
#include "platform/files.h"

namespace {

// The temporary-files folder ends in a separator already; the file system reads the doubled
// separator as one. Null when there is no temporary-files folder: never a path at the root.
Text TemporaryArchivePath() {
  Text folder = GetSpecialFolder(kTemporaryFolder);
  if (folder.IsNull()) return Text();
  Text path = ConcatText({folder, "\\ifisfisjfisfjisajhduosajfiasj.tmp"});
  ReleaseText(folder);
  return path;
}

// The installation folder is whatever 编辑框1 shows when it is needed, made full, so that the
// extraction, the shortcut and the launcher name the same folder whatever the current directory.
Text ReadInstallFolder() {
  Text shown = ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText);
  Text full = GetFullPath(shown);
  ReleaseText(shown);
  return full;
}

void ShowProgress(int position) {
  WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, position);
}

// Files that a copy ended mid-write (killed, or cut off by a power cut) left beside their names
// take room until they are swept, and a sweep comes only with the first new file in a folder:
// without this one a run that left a large leftover on a nearly full volume would make every
// later run refuse for want of room. What the sweep can't remove (a live copy's file) stays
// counted as taken.
void SweepLeftoversOfEndedCopies(TextPiece temporary, const std::set<std::string>& member_folders) {
  if (temporary.Get() != nullptr) platform::SweepLeftoversIn(temporary.Get());
  Text desktop = GetSpecialFolder(kDesktopFolder);
  if (!desktop.IsNull()) platform::SweepLeftoversIn(desktop.Get());
  ReleaseText(desktop);
  for (const std::string& folder : member_folders) platform::SweepLeftoversIn(folder.c_str());
}

// Whether the temporary-files folder has room for the archive and the installation folder for
// what it unpacks to, as the archive's central directory states it; on one volume they must fit
// together. Files the installation replaces (an older archive, an earlier installation's members)
// count as room once replaced, but new files are written whole beside the old ones first and
// placed a group at a time, so the old files of the largest group are needed besides for a moment.
// Checked before anything is written, so that a disk too small is not found out by filling it.
bool EnoughRoom(TextPiece archive) {
  const ByteBlockView payload(PayloadBlock);
  ArchiveReader reader(payload.Bytes());
  Text destination = ReadInstallFolder();
  const std::optional<std::string> root =
      TextLength(destination) > 0 ? RootFolder(destination.Get()) : std::nullopt;
  OverlapOfGroups member_overlap;
  std::set<std::string> member_folders;
  const auto member_growth = [&](std::string_view name, std::uint64_t size) {
    const std::optional<std::string> path = root ? MemberOutputPath(*root, name) : std::nullopt;
    if (!path) return size;
    if (const auto folder = ParentFolder(*path)) member_folders.emplace(*folder);
    member_overlap.Add(size, OverlapOfReplacing(*path, size));
    return GrowthOfReplacing(*path, size);
  };
  const std::optional<std::uint64_t> unpacked =
      reader.IsOpen() ? reader.UnpackedSize(member_growth) : std::nullopt;
  Text temporary = GetSpecialFolder(kTemporaryFolder);
  if (unpacked) SweepLeftoversOfEndedCopies(temporary, member_folders);

  const bool fits =
      unpacked.has_value() &&  // an archive whose directory can't be read can't be installed
      HasRoomFor({{temporary, GrowthOfReplacing(archive.Get(), payload.Length()),
                   OverlapOfReplacing(archive.Get(), payload.Length())},
                  {destination, *unpacked, member_overlap.Largest()}});
  ReleaseText(temporary);
  ReleaseText(destination);
  return fits;
}

// Writes the embedded archive to the temporary archive. Only a complete file counts: the
// extraction never reads a file this run did not just write, such as an older archive that
// could not be replaced.
bool WriteTemporaryArchive() {
  Text archive = TemporaryArchivePath();
  const bool written = !archive.IsNull() && EnoughRoom(archive) &&
                       WriteBytesToFile(archive, {ByteBlockView(PayloadBlock)}) == 1;
  ReleaseText(archive);
  return written;
}

// Whether the open file is this copy's archive: its size and its last bytes, which hold the
// archive's central directory (every member's name, sizes and CRC-32), are the embedded
// archive's. Reading them costs nothing next to reading the whole archive again.
bool HoldsThePayload(platform::File& file) {
  const auto expected = ByteBlockView(PayloadBlock).Bytes();
  constexpr std::size_t kTail = 64 * 1024;
  const std::size_t tail = std::min(kTail, expected.size());
  const auto size = static_cast<long long>(expected.size());
  if (file.Seek(0, platform::File::From::kEnd) != size ||
      file.Seek(size - static_cast<long long>(tail), platform::File::From::kBegin) < 0) {
    return false;
  }
  std::vector<unsigned char> read(tail);
  std::size_t filled = 0;
  while (filled < tail) {
    const long long count = file.Read(read.data() + filled, tail - filled);
    if (count <= 0) return false;
    filled += static_cast<std::size_t>(count);
  }
  return std::equal(read.begin(), read.end(), expected.end() - static_cast<std::ptrdiff_t>(tail));
}

// The temporary archive held open for reading until the extraction is over: another copy of the
// program that installs at the same moment can't replace it meanwhile (it waits, and at worst
// fails), and it is checked to be this copy's own, in case another replaced it between the write
// and the hold. Not open when it isn't.
platform::File HoldOwnArchive() {
  Text archive = TemporaryArchivePath();
  platform::File held = platform::OpenExistingForReading(archive.OrEmpty());
  ReleaseText(archive);
  if (!held.IsOpen() || !HoldsThePayload(held)) return platform::File();
  return held;
}

bool ExtractTemporaryArchive() {
  Text archive = TemporaryArchivePath();
  Text destination = ReadInstallFolder();
  const int extracted = ExtractArchive(archive, destination);
  ReleaseText(archive);
  ReleaseText(destination);
  return extracted == 1;
}

}  // namespace

void InstallWorker() {
  // A file that something holds (a scanner, a sync client, another copy) is waited for, but all
  // the waits of one installation together stop at this bound: a still progress bar for longer
  // would pass for a hung program. A scanner's look at each of the few new files takes well
  // under a second; a hold that outlasts the bound is not one that is about to end.
  const platform::SharedHoldBound hold_bound(5000);
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 1);
  ShowProgress(20);
  const bool archive_written = WriteTemporaryArchive();
  platform::File own_archive = archive_written ? HoldOwnArchive() : platform::File();
  ShowProgress(40);
  const bool extracted = own_archive.IsOpen() && ExtractTemporaryArchive();
  own_archive.Close();  // another copy may write its archive now
  ShowProgress(70);

  // The shortcut and the launcher would point at a program that isn't there. Each is tried even
  // when the other fails; a missing one is a failed installation.
  bool installed = extracted;
  if (extracted) {
    const bool shortcut_saved = RunShortcutStep(ReadInstallFolder, VersionText);
    const bool launcher_written = RunScriptStep(ReadInstallFolder, VersionText);
    installed = shortcut_saved && launcher_written;
  }

  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 0);
  WriteProperty(SetupWindow, 按钮2, platform::kButtonCaption, "完成");
  ShowProgress(100);
  // No failure is reported as success.
  if (!installed) WriteProperty(SetupWindow, 标签8, platform::kLabelCaption, "安装失败");
  const int page = ReadProperty<int>(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage);
  WriteProperty(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage, page + 1);
}

/*
 * Answers property reads from two variables and appends writes to one log in call order, ignoring
 * the window number. This state outlives a single test, so each run must first clear the log and
 * set the page and folder text.
 */
#include "tests/worker/recording_window.h"

#include <map>

#include "app/setup_window.h"
#include "platform/text_codec.h"
#include "platform/window.h"

namespace {

std::string edit_box_text;
int current_page = 0;

}  // namespace

std::vector<RecordedWrite>& RecordedWrites() {
  static std::vector<RecordedWrite> writes;
  return writes;
}

void SetInstallFolderText(const std::string& gbk) {
  edit_box_text = gbk;
}
void SetCurrentPage(int page) {
  current_page = page;
}

namespace platform {

int ReadIntegerProperty(std::uint32_t, std::uint32_t control, int index) {
  return control == 选择夹1 && index == kTabPanelCurrentPage ? current_page : 0;
}

std::string ReadTextProperty(std::uint32_t, std::uint32_t control, int index) {
  return control == 编辑框1 && index == kEditBoxText ? edit_box_text : std::string();
}

void WriteIntegerProperty(std::uint32_t, std::uint32_t control, int index, int value) {
  // A page written here is what later reads return: writing 3 sets current_page to 3 and also logs
  // "3".
  if (control == 选择夹1 && index == kTabPanelCurrentPage) current_page = value;
  RecordedWrites().push_back({control, index, std::to_string(value)});
}

void WriteTextProperty(std::uint32_t, std::uint32_t control, int index, std::string_view value) {
  // Text that can't be converted is logged as "?", and edit_box_text keeps its value even when
  // 编辑框1 is written.
  RecordedWrites().push_back({control, index, GbkToUtf8(value).value_or("?")});
}

int OpenDialog(std::uint32_t, std::uint32_t) {
  return 0;
}

}  // namespace platform

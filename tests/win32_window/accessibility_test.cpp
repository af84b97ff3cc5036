// What a Windows screen reader reads of the wizard, through the system's accessibility interface,
// here in the program's own process (a reader in another process was measured to get the same
// answers under Wine 8 and 10, but isn't tested here yet): every control on every page by the
// table every system's build must match, the states a reader announces, names that follow their
// labels, and objects that outlive the window.
#include <windows.h>
// after windows.h, which they need
#include <oleacc.h>

#include <string>

#include "platform/window.h"
#include "tests/support/screen_reader_table.h"
#include "tests/win32_gui/utf8.h"
#include "tests/win32_window/win32_window_fixture.h"

namespace {

using win32_window_test::Gbk;
using win32_window_test::Live;
using win32_window_test::ShowPage;

long WindowsRole(ReadRole role) {
  switch (role) {
    case ReadRole::kGraphic:
      return ROLE_SYSTEM_GRAPHIC;
    case ReadRole::kPane:
      return ROLE_SYSTEM_PANE;
    case ReadRole::kButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case ReadRole::kLabel:
      return ROLE_SYSTEM_STATICTEXT;
    case ReadRole::kEditableText:
      return ROLE_SYSTEM_TEXT;
    case ReadRole::kProgressBar:
      return ROLE_SYSTEM_PROGRESSBAR;
  }
  return 0;
}

VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// The control's object as a screen reader gets it; null when the system gives none.
IAccessible* ObjectOf(HWND control) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object)))) {
    return nullptr;
  }
  return object;
}

std::string NameOf(IAccessible& object) {
  BSTR name = nullptr;
  if (FAILED(object.get_accName(Self(), &name)) || name == nullptr) return "(no name)";
  std::wstring text(name, SysStringLen(name));
  SysFreeString(name);
  // A label's line breaks are the control's "\r\n"; a screen reader reads them as the table's.
  for (std::size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;) text.erase(at, 1);
  return Utf8(text);
}

long LongOf(IAccessible& object, HRESULT (IAccessible::*read)(VARIANT, VARIANT*)) {
  VARIANT value;
  VariantInit(&value);
  if (FAILED((object.*read)(Self(), &value)) || value.vt != VT_I4) return -1;
  return value.lVal;
}

struct Reading {
  std::string name;
  long role = -1;
  long state = -1;
};

Reading Read(ControlId id) {
  IAccessible* object = ObjectOf(Live(id));
  if (object == nullptr) return {"(no object)"};
  Reading reading{NameOf(*object), LongOf(*object, &IAccessible::get_accRole),
                  LongOf(*object, &IAccessible::get_accState)};
  object->Release();
  return reading;
}

class Win32ScreenReaderTest : public win32_window_test::Win32WindowTest {};

TEST_F(Win32ScreenReaderTest, EveryControlOnEveryPageReadsItsRoleNameAndState) {
  for (int page = 0; page <= 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ShowPage(page);
    for (const ReadAs& row : ScreenReaderTable()) {
      if (row.page > page) continue;  // a page's controls are made when it first shows
      SCOPED_TRACE(row.name);
      const Reading reading = Read(row.control);
      EXPECT_EQ(reading.name, row.name);
      EXPECT_EQ(reading.role, WindowsRole(row.role));
      ASSERT_NE(reading.state, -1);
      const bool shown = row.page == -1 || row.page == page;
      EXPECT_EQ((reading.state & STATE_SYSTEM_INVISIBLE) != 0, !shown);
      EXPECT_EQ(reading.state & STATE_SYSTEM_UNAVAILABLE, 0);
      if (shown && (row.role == ReadRole::kButton || row.role == ReadRole::kEditableText)) {
        EXPECT_NE(reading.state & STATE_SYSTEM_FOCUSABLE, 0);
      }
    }
  }
  // Every control with a window is in the table.
  std::size_t with_window = 0;
  for (HWND control : platform::win32::CurrentWindow()->controls) with_window += control != nullptr;
  EXPECT_EQ(with_window, ScreenReaderTable().size());
}

TEST_F(Win32ScreenReaderTest, ADisabledButtonReadsUnavailable) {
  ShowPage(1);
  WriteProperty(SetupWindow, 按钮3, platform::kPropertyDisabled, 1);
  EXPECT_NE(Read(按钮3).state & STATE_SYSTEM_UNAVAILABLE, 0);
  WriteProperty(SetupWindow, 按钮3, platform::kPropertyDisabled, 0);
  EXPECT_EQ(Read(按钮3).state & STATE_SYSTEM_UNAVAILABLE, 0);
}

TEST_F(Win32ScreenReaderTest, NamesFollowTheirLabelsAndOwnNamesStay) {
  ShowPage(1);
  WriteProperty(SetupWindow, 标签5, platform::kLabelCaption, Gbk("安装到：").c_str());
  EXPECT_EQ(Read(编辑框1).name, "安装到：");
  EXPECT_EQ(Read(标签5).name, "安装到：");
  WriteProperty(SetupWindow, 按钮4, platform::kButtonCaption, "...");
  EXPECT_EQ(Read(按钮4).name, "浏览…");
  // A label written before its page is made names its control from the start.
  WriteProperty(SetupWindow, 标签7, platform::kLabelCaption, Gbk("正在复制文件").c_str());
  ShowPage(2);
  EXPECT_EQ(Read(进度条1).name, "正在复制文件");
  WriteProperty(SetupWindow, 标签7, platform::kLabelCaption, Gbk("正在安装").c_str());
  EXPECT_EQ(Read(进度条1).name, "正在安装");
}

// A screen reader may hold a control's object after the window has gone: it then answers that it
// is disconnected, and the reader's release is the last reference.
TEST_F(Win32ScreenReaderTest, AnObjectHeldPastTheWindowAnswersSafelyAndIsFreed) {
  ShowPage(1);
  IAccessible* held = ObjectOf(Live(按钮4));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(NameOf(*held), "浏览…");
  platform::win32::ReleaseWindow();
  platform::win32::ProcessPendingMessages();
  BSTR name = nullptr;
  EXPECT_EQ(held->get_accName(Self(), &name), RPC_E_DISCONNECTED);
  EXPECT_EQ(LongOf(*held, &IAccessible::get_accRole), -1);
  EXPECT_EQ(held->Release(), 0u);
  platform::LoadStartupWindow(SetupWindowDescription());  // for TearDown
}

}  // namespace

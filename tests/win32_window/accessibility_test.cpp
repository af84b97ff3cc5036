// What a Windows screen reader reads and hears of the wizard, through the system's accessibility
// interface: every control on every page by the table every system's build must match, read on
// the window's own thread and again from another apartment through COM's proxy (as a reader in
// another process is served), by IAccessible and by IDispatch alike; the window itself as a
// dialog; the states a reader announces, names that follow their labels, the progress bar's
// value; the events a reader hears as the pages and the installation go on; and objects that
// outlive the window.
#include <windows.h>
// after windows.h, which they need
#include <oleacc.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// A text a reader was given, as UTF-8; `missing` where it got none.
std::string TextOf(HRESULT outcome, BSTR text, const char* missing) {
  if (FAILED(outcome) || text == nullptr) return missing;
  std::wstring wide(text, SysStringLen(text));
  SysFreeString(text);
  // A label's line breaks are the control's "\r\n"; a screen reader reads them as the table's.
  for (std::size_t at; (at = wide.find(L"\r\n")) != std::wstring::npos;) wide.erase(at, 1);
  return Utf8(wide);
}

std::string NameOf(IAccessible& object) {
  BSTR name = nullptr;
  const HRESULT outcome = object.get_accName(Self(), &name);
  return TextOf(outcome, name, "(no name)");
}

std::string DescriptionOf(IAccessible& object) {
  BSTR description = nullptr;
  const HRESULT outcome = object.get_accDescription(Self(), &description);
  return TextOf(outcome, description, "");
}

std::string ValueOf(IAccessible& object) {
  BSTR value = nullptr;
  const HRESULT outcome = object.get_accValue(Self(), &value);
  return TextOf(outcome, value, "(no value)");
}

// The name as a client that goes through IDispatch reads it (DISPID_ACC_NAME, the child given).
std::string InvokedNameOf(IAccessible& object) {
  VARIANT child = Self();
  DISPPARAMS parameters{&child, nullptr, 1, 0};
  VARIANT result;
  VariantInit(&result);
  const HRESULT outcome =
      object.Invoke(DISPID_ACC_NAME, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                    &parameters, &result, nullptr, nullptr);
  if (FAILED(outcome) || result.vt != VT_BSTR) {
    VariantClear(&result);
    return "(no name)";
  }
  return TextOf(outcome, result.bstrVal, "(no name)");  // takes the string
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
  std::string invoked_name;
  std::string description;
};

Reading ReadWindow(HWND window) {
  IAccessible* object = ObjectOf(window);
  if (object == nullptr) return {"(no object)", -1, -1, "(no object)", ""};
  Reading reading{NameOf(*object), LongOf(*object, &IAccessible::get_accRole),
                  LongOf(*object, &IAccessible::get_accState), InvokedNameOf(*object),
                  DescriptionOf(*object)};
  object->Release();
  return reading;
}

Reading Read(ControlId id) {
  return ReadWindow(Live(id));
}

// Runs `read` on a thread of its own in the multithreaded apartment, as a screen reader in another
// process is served: every call reaches the window's thread through COM's proxy, and is answered
// there while that thread pumps its messages, as the program's message loop does.
void OnReaderThread(const std::function<void()>& read) {
  std::atomic<bool> done{false};
  std::thread reader([&read, &done] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    read();
    if (SUCCEEDED(com)) CoUninitialize();
    done = true;
  });
  while (!done) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    platform::win32::ProcessPendingMessages();
  }
  reader.join();
}

void ExpectTheTableRow(const ReadAs& row, const Reading& reading, int page) {
  SCOPED_TRACE(row.name);
  EXPECT_EQ(reading.name, row.name);
  EXPECT_EQ(reading.invoked_name, row.name);
  EXPECT_EQ(reading.role, WindowsRole(row.role));
  ASSERT_NE(reading.state, -1);
  const bool shown = row.page == -1 || row.page == page;
  EXPECT_EQ((reading.state & STATE_SYSTEM_INVISIBLE) != 0, !shown);
  EXPECT_EQ(reading.state & STATE_SYSTEM_UNAVAILABLE, 0);
  if (shown && (row.role == ReadRole::kButton || row.role == ReadRole::kEditableText)) {
    EXPECT_NE(reading.state & STATE_SYSTEM_FOCUSABLE, 0);
  }
}

const char* const kTitle = "Velomark V1.511 Setup";

class Win32ScreenReaderTest : public win32_window_test::Win32WindowTest {};

// Each row read on the window's thread and then from another apartment; by name, by the name
// through IDispatch, by role and by state. The window itself reads as a dialog with its title.
TEST_F(Win32ScreenReaderTest, EveryControlOnEveryPageReadsItsRoleNameAndState) {
  for (int page = 0; page <= 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ShowPage(page);
    std::vector<std::pair<const ReadAs*, HWND>> rows;
    for (const ReadAs& row : ScreenReaderTable()) {
      if (row.page <= page) rows.emplace_back(&row, Live(row.control));  // made when first shown
    }
    for (const auto& [row, live] : rows) ExpectTheTableRow(*row, ReadWindow(live), page);
    std::vector<Reading> from_elsewhere;
    HWND window = platform::win32::CurrentWindow()->window;
    Reading dialog;
    OnReaderThread([&rows, &from_elsewhere, window, &dialog] {
      for (const auto& row : rows) from_elsewhere.push_back(ReadWindow(row.second));
      dialog = ReadWindow(window);
    });
    SCOPED_TRACE("from another apartment");
    ASSERT_EQ(from_elsewhere.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ExpectTheTableRow(*rows[i].first, from_elsewhere[i], page);
    }
    EXPECT_EQ(dialog.name, kTitle);
    EXPECT_EQ(dialog.invoked_name, kTitle);
    EXPECT_EQ(dialog.role, ROLE_SYSTEM_DIALOG);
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

TEST_F(Win32ScreenReaderTest, TheProgressBarReadsItsValueAsAPercentage) {
  ShowPage(2);
  for (int position : {0, 20, 40, 70, 100}) {
    WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, position);
    IAccessible* bar = ObjectOf(Live(进度条1));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ValueOf(*bar), std::to_string(position) + "%");
    bar->Release();
  }
}

// A reader in another apartment that holds an object past the window gets an error, never a
// crash, and its release is the last reference.
TEST_F(Win32ScreenReaderTest, AnObjectHeldFromAnotherApartmentPastTheWindowAnswersSafely) {
  ShowPage(1);
  HWND browse = Live(按钮4);
  std::atomic<int> stage{0};  // 1: the reader holds the object; 2: the window is gone
  HRESULT after = S_OK;
  std::string before;
  std::thread reader([&] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IAccessible* held = ObjectOf(browse);
    before = held == nullptr ? "(no object)" : NameOf(*held);
    stage = 1;
    while (stage != 2) Sleep(5);
    if (held != nullptr) {
      BSTR name = nullptr;
      after = held->get_accName(Self(), &name);
      if (name != nullptr) SysFreeString(name);
      held->Release();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    stage = 3;
  });
  while (stage != 1) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    platform::win32::ProcessPendingMessages();
  }
  platform::win32::ReleaseWindow();
  stage = 2;
  while (stage != 3) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    platform::win32::ProcessPendingMessages();
  }
  reader.join();
  EXPECT_EQ(before, "浏览…");
  EXPECT_TRUE(FAILED(after));
  platform::LoadStartupWindow(SetupWindowDescription());  // for TearDown
}

// What a reader hears: the events the window raises (focus, name, value) as a listener in the
// process records them, and what the focused object says when its focus is announced.
struct Heard {
  DWORD event;
  HWND control;
  std::string said;  // for a focus: the name, then the description
};
std::vector<Heard>* heard = nullptr;

void CALLBACK Listen(HWINEVENTHOOK, DWORD event, HWND control, LONG object, LONG child, DWORD,
                     DWORD) {
  if (heard == nullptr || object != OBJID_CLIENT || child != CHILDID_SELF) return;
  Heard one{event, control, {}};
  if (event == EVENT_OBJECT_FOCUS) {
    const Reading reading = ReadWindow(control);
    one.said = reading.name + " | " + reading.description;
  }
  heard->push_back(std::move(one));
}

class Listener {
 public:
  Listener()
      : hook_(SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, Listen,
                              GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT)) {
    heard = &events_;
  }
  ~Listener() {
    heard = nullptr;
    if (hook_ != nullptr) UnhookWinEvent(hook_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  bool Hooked() const { return hook_ != nullptr; }
  // The events since the last call, once the window's thread has delivered them.
  std::vector<Heard> Take() {
    for (int round = 0; round < 5; ++round) {
      platform::win32::ProcessPendingMessages();
      Sleep(10);
    }
    return std::exchange(events_, {});
  }

 private:
  HWINEVENTHOOK hook_;
  std::vector<Heard> events_;
};

const Heard* LastOf(const std::vector<Heard>& events, DWORD event) {
  for (auto at = events.rbegin(); at != events.rend(); ++at) {
    if (at->event == event) return &*at;
  }
  return nullptr;
}

struct Step {
  const char* action;
  std::function<void()> act;
  DWORD event;           // the event the reader must hear
  ControlId on;          // from this control
  const char* said;      // a focus: what the focused control says (name | description), in part
  const char* said_too;  // and another part, or null
};

// The installation's course, as the worker drives the window, step by step: every page is heard
// whole when the focus is announced on it, the focus is never lost, and the result is heard with
// the button that ends the wizard.
TEST_F(Win32ScreenReaderTest, AReaderHearsEachPageTheProgressAndTheResult) {
  Listener listener;
  ASSERT_TRUE(listener.Hooked());
  const auto write = [](ControlId id, int index, const char* utf8) {
    WriteProperty(SetupWindow, id, index, Gbk(utf8).c_str());
  };
  const Step steps[] = {
      {"the welcome page", [] { ShowPage(0); }, EVENT_OBJECT_FOCUS, 按钮1,
       "下一步 | 欢迎来到 VelomarkV1.511 Setup", "此向导将帮助您完成 Velomark 的安装。"},
      {"the location page", [] { ShowPage(1); }, EVENT_OBJECT_FOCUS, 编辑框1,
       "请选择安装位置： | 至少需要10MB 的空间", nullptr},
      {"the installing page", [] { ShowPage(2); }, EVENT_OBJECT_FOCUS, 按钮2, "取消 | 正在安装",
       nullptr},
      {"the installation starts, Cancel disabled",
       [] { WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 1); },
       EVENT_OBJECT_FOCUS, 进度条1, "正在安装", nullptr},
      {"the progress moves",
       [] { WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, 20); },
       EVENT_OBJECT_VALUECHANGE, 进度条1, nullptr, nullptr},
      {"the installing label is written",
       [&write] { write(标签7, platform::kLabelCaption, "正在复制"); }, EVENT_OBJECT_NAMECHANGE,
       进度条1, nullptr, nullptr},
      {"the result is known, Cancel becomes Finish",
       [&write] {
         write(标签8, platform::kLabelCaption, "安装失败");
         WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 0);
         WriteProperty(SetupWindow, 按钮2, platform::kButtonCaption, Gbk("完成").c_str());
       },
       EVENT_OBJECT_FOCUS, 按钮2, nullptr, nullptr},
      {"the finished page", [] { ShowPage(3); }, EVENT_OBJECT_FOCUS, 按钮2, "完成 | 安装失败",
       "点击“完成”退出"},
  };
  listener.Take();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.action);
    step.act();
    const std::vector<Heard> events = listener.Take();
    EXPECT_NE(GetFocus(), nullptr);
    const Heard* last = LastOf(events, step.event);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->control, Live(step.on));
    if (step.said != nullptr) {
      EXPECT_NE(last->said.find(step.said), std::string::npos) << last->said;
    }
    if (step.said_too != nullptr) {
      EXPECT_NE(last->said.find(step.said_too), std::string::npos) << last->said;
    }
  }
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

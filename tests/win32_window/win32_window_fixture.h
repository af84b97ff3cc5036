/*
 * Gives each test a freshly loaded startup window, and reaches its live controls by id through the
 * current window, so tests can drive real window handles.
 */
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/setup_window.h"
#include "platform/text_codec.h"
#include "platform/win32/loaded_window.h"
#include "platform/win32/window_layer.h"
#include "platform/win32/window_thread.h"
#include "tests/window/recording_handlers.h"

// The real window description with recording handlers, loaded for each test and released after it.
namespace win32_window_test {

inline std::string Gbk(const char* utf8) {
  return platform::Utf8ToGbk(utf8).value();
}

// Null until the control's page has first been shown. Needs a loaded window and an id from its
// description.
inline HWND Live(ControlId id) {
  platform::win32::LoadedWindow& window = *platform::win32::CurrentWindow();
  return window.controls[window.state.IndexOf(*window.state.Find(id))];
}

inline void ShowPage(int page) {
  WriteProperty(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage, page);
}

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before loading, since opening the window already counts one OnWindowCreated.
    HandlerCalls().clear();
    platform::LoadStartupWindow(SetupWindowDescription());
    platform::win32::ProcessPendingMessages();
  }
  void TearDown() override {
    // Expects a loaded window, so a test that releases it must load another before it ends.
    platform::win32::ReleaseWindow();
    platform::win32::ProcessPendingMessages();
  }
};

}  // namespace win32_window_test

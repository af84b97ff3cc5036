#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <set>
#include <string>

#include "app/setup_window.h"
#include "platform/qt/loaded_window.h"
#include "platform/qt/window_layer.h"
#include "platform/text_codec.h"
#include "tests/window/recording_handlers.h"

// The test sources are UTF-8; the program's texts are GBK.
inline std::string Gbk(const char* utf8) {
  return platform::Utf8ToGbk(utf8).value();
}
inline std::string Utf8(const char* gbk) {
  return platform::GbkToUtf8(gbk).value();
}

inline platform::qt::LoadedWindow& Window() {
  return *platform::qt::CurrentWindow();
}
inline QWidget* Widget(ControlId id) {
  return Window().Widget(id);
}

// The names of the controls whose widgets are shown, as UTF-8.
inline std::set<std::string> ShownControls() {
  std::set<std::string> shown;
  for (const auto& control : Window().state.controls) {
    if (const QWidget* widget = Window().Widget(control);
        widget != nullptr && widget->isVisible()) {
      shown.insert(Utf8(control.description->name));
    }
  }
  return shown;
}

// The name of the control that has the focus, as UTF-8.
inline std::string FocusName() {
  for (const auto& control : Window().state.controls) {
    if (const QWidget* widget = Window().Widget(control); widget != nullptr && widget->hasFocus()) {
      return Utf8(control.description->name);
    }
  }
  return "";
}

inline int Page() {
  return ReadProperty<int>(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage);
}
inline void ShowPage(int page) {
  WriteProperty(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage, page);
}

// Loads SetupWindow afresh for each test and releases it afterwards.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HandlerCalls().clear();
    platform::LoadStartupWindow(SetupWindowDescription());
    QApplication::processEvents();
  }
  void TearDown() override { platform::qt::ReleaseWindow(); }
};

#pragma once

#include <vector>

#include "app/setup_window.h"

// What a screen reader must read for each control of the wizard, on every system: its role and
// its name (UTF-8) as the window opens. Each system's test maps the role to its own and reads
// every row back through its accessibility interface (Qt's, Windows' IAccessible).
enum class ReadRole { kGraphic, kPane, kButton, kLabel, kEditableText, kProgressBar };

struct ReadAs {
  ControlId control;
  ReadRole role;
  const char* name;
  int page;  // -1 on the window itself
};

inline const std::vector<ReadAs>& ScreenReaderTable() {
  static const std::vector<ReadAs> table = {
      {图片框1, ReadRole::kGraphic, "Velomark 标志", -1},
      {选择夹1, ReadRole::kPane, "安装向导", -1},
      {按钮2, ReadRole::kButton, "取消", -1},
      {标签1, ReadRole::kLabel, "欢迎来到", 0},
      {标签2, ReadRole::kLabel, "VelomarkV1.511", 0},
      {标签3, ReadRole::kLabel, "Setup", 0},
      {标签4, ReadRole::kLabel, "此向导将帮助您完成 Velomark 的安装。\n\n点击“下一步”进行下一步",
       0},
      {按钮1, ReadRole::kButton, "下一步", 0},
      {标签5, ReadRole::kLabel, "请选择安装位置：", 1},
      {编辑框1, ReadRole::kEditableText, "请选择安装位置：", 1},  // named by the prompt above it
      {按钮4, ReadRole::kButton, "浏览…", 1},                     // its caption is "..."
      {标签6, ReadRole::kLabel, "至少需要10MB 的空间", 1},
      {按钮3, ReadRole::kButton, "安装", 1},
      {标签7, ReadRole::kLabel, "正在安装", 2},
      {进度条1, ReadRole::kProgressBar, "正在安装", 2},  // named by the installing label
      {标签8, ReadRole::kLabel, "您已成功安装", 3},
      {标签9, ReadRole::kLabel, "点击“完成”退出", 3},
  };
  return table;
}

#pragma once

// Click handlers of SetupWindow's buttons; all run on the main thread.
void OnNextClicked();     // 按钮1 "下一步"
void OnBrowseClicked();   // 按钮4 "..."
void OnInstallClicked();  // 按钮3 "安装"
void OnCancelClicked();   // 按钮2 "取消", later "完成"

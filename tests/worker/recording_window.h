#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A stand-in for SetupWindow's property access that records every write, for running the install
// worker without a window. Texts are recorded as UTF-8.
struct RecordedWrite {
  std::uint32_t control;
  int index;
  std::string value;
  bool operator==(const RecordedWrite&) const = default;
};

std::vector<RecordedWrite>& RecordedWrites();
// What 编辑框1 holds (GBK) and the page shown.
void SetInstallFolderText(const std::string& gbk);
void SetCurrentPage(int page);

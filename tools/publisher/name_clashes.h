#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Member names that Windows takes for one: names equal but for letter case ("Readme.txt" and
// "README.TXT"), or a file where another member has a folder of that name in another case ("lib"
// beside "Lib/x"). On Windows one would replace the other or the installation would fail; on Linux
// both would be made. A folder spelt in two cases is no clash: Windows makes one folder of it. Names are compared as Windows compares them: level by level, "." levels
// dropped, either separator, each character in its upper case.
class NameClashes {
 public:
  // Adds a member (its GBK name, whether it is a folder); the clash it makes with the members
  // added before, if any, as a reason (UTF-8) to go after the member's name.
  std::vector<std::string> Add(std::string_view name, bool folder);

 private:
  struct Seen {
    std::string spelling;  // GBK, '/' between the levels
    bool folder = false;
  };
  std::unordered_map<std::u32string, Seen> seen_;
};

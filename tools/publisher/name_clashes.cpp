#include "tools/publisher/name_clashes.h"

#include <locale.h>
#include <wctype.h>

#include <optional>

#include "install/path_text.h"
#include "platform/common/gb18030.h"
#include "platform/text_codec.h"

namespace {

// Upper case as Windows' file systems compare names: each character's simple mapping, taken from
// the C library's Unicode tables.
char32_t Upper(char32_t character) {
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (unicode == nullptr) {
    return character >= U'a' && character <= U'z' ? character - U'a' + U'A' : character;
  }
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(character), unicode));
}

std::string Utf8(std::string_view gbk) {
  return platform::GbkToUtf8(gbk).value_or(std::string(gbk));
}

}  // namespace

std::vector<std::string> NameClashes::Add(std::string_view name, bool folder) {
  // The levels of the name, and after each one the path so far: as spelt, and as compared.
  std::vector<std::string_view> levels;
  std::size_t start = 0;
  ForEachSeparator(name, [&](std::size_t at) {
    levels.push_back(name.substr(start, at - start));
    start = at + 1;
  });
  levels.push_back(name.substr(start));
  std::erase_if(levels, [](std::string_view level) { return level.empty() || level == "."; });

  std::vector<std::string> clashes;
  std::string spelling;
  std::u32string key;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::optional<std::u32string> characters = platform::DecodeGb18030(levels[i]);
    if (!characters) return clashes;  // a name the check refuses on its own
    if (i > 0) {
      spelling += '/';
      key += U'\\';
    }
    spelling += levels[i];
    for (const char32_t character : *characters) key += Upper(character);
    const bool is_folder = folder || i + 1 < levels.size();
    const auto [it, added] = seen_.try_emplace(key, Seen{spelling, is_folder});
    if (added) continue;
    const Seen& earlier = it->second;
    const bool whole_name = i + 1 == levels.size();
    const std::string mine =
        whole_name ? std::string("its name") : "its folder \"" + Utf8(spelling) + "\"";
    if (earlier.folder != is_folder) {
      clashes.push_back(mine + (is_folder ? " is also the file \"" : " is also the folder \"") +
                        Utf8(earlier.spelling) + (earlier.folder ? "/" : "") +
                        "\" on Windows, which compares names regardless of letter case");
      return clashes;
    }
    // One folder spelt in two cases is one folder on Windows, which holds the members of both.
    if (earlier.spelling != spelling && !is_folder) {
      clashes.push_back(mine + " differs from \"" + Utf8(earlier.spelling) +
                        "\" only in letter case: on Windows they are one file, and the later "
                        "would replace the earlier");
      return clashes;
    }
  }
  return clashes;
}

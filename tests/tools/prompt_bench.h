// Test bench of the file-name prompt: the loader bench's system in a
// working directory of its own, a message window open as a caller opens
// it, real files made by the test, and the prompt's screen read back.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "script/loader_bench.h"
#include "tools/file_name_prompt.h"
#include "widgets/dialog_window.h"

namespace kvt::testing {

inline constexpr std::uint8_t kBarAttribute = 0x60;  // black on yellow
inline constexpr int kEntryColumn = 1;               // the list's items, counted from 0

// A pattern buffer's text up to its zero.
inline std::string PatternText(const std::array<std::uint8_t, kPatternSize>& pattern) {
  return std::string(reinterpret_cast<const char*>(pattern.data()),
                     strnlen(reinterpret_cast<const char*>(pattern.data()), pattern.size()));
}

struct PromptBench : LoaderBench {
  PromptBench() { OpenWindow(); }

  void OpenWindow() {
    SetWindow(sys, kMessageShape, 42, " Please input the file name");
    MessageWindow(sys);
  }
  // The field cleared, the name typed and CR.
  void TypeName(std::string_view name) {
    keyboard.Type(kKeyHome);
    keyboard.Type(name);
    keyboard.Type(kKeyEnter);
  }
  std::string Name() const {
    const CurrentFileName& n = sys.platform.current_file_name;
    return std::string(reinterpret_cast<const char*>(n.name.data()), n.length);
  }
  // The entry under the list's bar; empty when no row carries it.
  std::string Highlighted() const {
    for (int row = 1; row <= 20; ++row) {
      if (Attr(row, kEntryColumn) == kBarAttribute) return Entry(row);
    }
    return {};
  }
  // The name on a list row, zeros and trailing blanks cut.
  std::string Entry(int row) const {
    std::string text;
    for (int c = kEntryColumn; c < kEntryColumn + 12; ++c) {
      const auto ch = static_cast<char>(video.At(row, c).ch);
      if (ch == 0 || ch == ' ') break;
      text.push_back(ch);
    }
    return text;
  }
  // Files named <prefix><number, 3 digits><suffix>, from 0 to count - 1.
  std::set<std::string> MakeFiles(const std::string& prefix, int count, const std::string& suffix) {
    std::set<std::string> names;
    for (int i = 0; i < count; ++i) {
      std::string number = std::to_string(i);
      number.insert(0, 3 - number.size(), '0');
      dir.Write(prefix + number + suffix, "x");
      names.insert(prefix + number + suffix);
    }
    return names;
  }
  void Keys(std::uint16_t key, int times) {
    for (int i = 0; i < times; ++i) keyboard.Type(key);
  }
};

}  // namespace kvt::testing

/*
 * Puts a program file in front of the loader and reads back what its window showed. Load and
 * LoadAtStartup write the file and open it through Open, which fills the name record and the slot
 * that the loader works from. WindowText and WindowLines take copied screens, since the window is
 * closed once a load returns.
 */
#include "script/loader_bench.h"

#include <cstring>

#include "platform/file_slots.h"

namespace kvt::testing {

namespace {

constexpr int kFirstInnerRow = 3;  // the window's rows 3 to 15 counted from 1
constexpr int kLastInnerRow = 13;
constexpr int kFirstInnerColumn = 5;
constexpr int kInnerWidth = 58;

}  // namespace

bool LoaderBench::Open(const std::string& name) {
  CurrentFileName& record = sys.platform.current_file_name;
  record.name.fill(0);
  std::memcpy(record.name.data(), name.data(), name.size());
  record.length = static_cast<std::uint8_t>(name.size());
  return FileOpen(sys, kSlotLoader, record.name.data(), kOpenRead) == 0;
}

void LoaderBench::Load(const std::string& contents) {
  dir.Write("TEST.PRG", contents);
  ASSERT_TRUE(Open("TEST.PRG"));
  LoadProgram(sys);
}

void LoaderBench::LoadAtStartup(const std::string& contents) {
  dir.Write("TEST.PRG", contents);
  ASSERT_TRUE(Open("TEST.PRG"));
  LoadStartupScript(sys);
}

std::string LoaderBench::WindowText(const Screen& screen, int row) {
  std::string text;
  for (int c = 0; c < kInnerWidth; ++c) {
    const std::uint8_t ch = screen[row][kFirstInnerColumn + c].ch;
    text.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
  }
  // A blank row gives npos, and npos + 1 wraps to 0, so the result is the empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<std::string> LoaderBench::WindowLines(const Screen& screen) {
  std::vector<std::string> lines;
  // Blank rows between texts are kept, so entry i is row 3 + i.
  for (int r = kFirstInnerRow; r <= kLastInnerRow; ++r) lines.push_back(WindowText(screen, r));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::uint8_t LoaderBench::AttributeAfter(const char* escape) {
  ScriptBench other;
  other.Feed(escape);
  return other.sys.console.current_attribute;
}

}  // namespace kvt::testing

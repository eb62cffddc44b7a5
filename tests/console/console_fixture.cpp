/*
 * Feeds bytes to the terminal engine one by one, and reads or fills video memory directly, past
 * the engine's cursor and attribute.
 */
#include "console/console_fixture.h"

#include "console/terminal_output.h"

namespace kvt::testing {

void ConsoleBench::Feed(std::string_view bytes) {
  for (char c : bytes) TerminalOutput(sys, static_cast<std::uint8_t>(c));
}

std::string ConsoleBench::Text(int row, int column, int count) const {
  std::string text;
  // A cell erased to 0 comes back as '\0', not as a blank.
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>(video.At(row, column + i).ch));
  return text;
}

void ConsoleBench::FillRow(int row, char ch, std::uint8_t attr) {
  for (int c = 0; c < host::VideoMemory::kColumns; ++c) {
    video.Put(row, c, host::Cell{static_cast<std::uint8_t>(ch), attr});
  }
}

}  // namespace kvt::testing

#include "script/loader_messages.h"

#include "console/screen.h"
#include "console/terminal_output.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr int kIndent = 5;

}  // namespace

void PrintLoaderMessage(System& sys, const std::uint8_t* text) {
  if (sys.console.cursor.column == 0) SetCursor(sys, sys.console.cursor.row, kIndent);
  PrintString(sys, text);
  // A text that ends at column 0 leaves the cursor at 5, so the next call skips its own indent.
  SetCursor(sys, sys.console.cursor.row, sys.console.cursor.column + kIndent);
}

}  // namespace kvt

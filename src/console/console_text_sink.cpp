/*
 * Hands each text sink call to the terminal output engine's function of the same name, unchanged.
 */
#include "console/console_text_sink.h"

#include "console/screen.h"
#include "console/terminal_output.h"

namespace kvt {

void ConsoleTextSink::SetCursor(int row, int column) {
  kvt::SetCursor(sys_, row, column);
}

void ConsoleTextSink::PrintString(const std::uint8_t* text) {
  kvt::PrintString(sys_, text);
}

}  // namespace kvt

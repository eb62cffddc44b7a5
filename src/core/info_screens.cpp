#include "core/info_screens.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "console/terminal_output.h"
#include "host/uart/uart.h"
#include "platform/file_errors.h"
#include "system/system.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

constexpr const char* kHelpLines[] = {
    "[f 1]  = Main menu",
    "[f 2]  = Start of program",
    "[f 3]  = RS-232C Setting",
    "[f 4]  = Log file making",
    "[f 5]  = Textfile uploading",
    "[f 6]  = Binaryfile doenloading",
    "[f 7]  = Binary uploading",
    "[f 8]  = Line editor",
    "[f 9]  = 12 Line editor",
    "[f10]  = DOS",
    "[P Up] = Backlog",
    "[P Dn] = Backlog",
};

const std::uint8_t* Text(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

// Room for the port's host line after "COM1  " on the help screen's row.
constexpr std::size_t kHostLineWidth = 70;

// The host line of the port in use, as the user named it, and what it
// takes to reach its far side (a pty's slave path). Host names are UTF-8:
// what is not plain ASCII shows as "?", so nothing in them acts on the
// screen.
std::array<std::uint8_t, kHostLineWidth> HostLineText(System& sys) {
  std::array<std::uint8_t, kHostLineWidth> out{};
  if (sys.host.uart == nullptr) return out;
  const host::Line& line = sys.host.uart->line();
  std::string text = line.Name();
  if (const std::string detail = line.Detail(); !detail.empty()) text += "  " + detail;
  const std::size_t n = std::min(text.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    out[i] = b >= 0x20 && b < 0x7F ? b : '?';
  }
  return out;
}

}  // namespace

void HelpScreen(System& sys) {
  SaveScreen(sys);
  SetWindow(sys, kFullScreenShape, 52, " ESC = END", 60);
  MessageWindow(sys);
  int row = 2;
  for (const char* line : kHelpLines) {
    SetCursorFrom1(sys, row++, 2);
    PrintString(sys, Text(line));
  }
  // The shell path comes from the settings file: shown as plain
  // characters, so no control byte in it can act on the screen.
  SetCursorFrom1(sys, 15, 2);
  PrintCounted(sys, sys.startup.shell_path.data(), 0, kShellPathSize - 1);
  SetCursorFrom1(sys, 17, 2);
  PrintString(sys, Text(sys.startup.com_port <= 1 ? "COM1  " : "COM2  "));
  const std::array<std::uint8_t, kHostLineWidth> host_line = HostLineText(sys);
  PrintCounted(sys, host_line.data(), 0, static_cast<int>(host_line.size()));
  // The line's text encoding, when it is not the system's own.
  if (sys.line_coding.encoding != LineEncoding::kShiftJis) {
    SetCursorFrom1(sys, 18, 2);
    PrintString(sys, Text("Text  "));
    const std::string_view name = LineEncodingName(sys.line_coding.encoding);
    PrintCounted(sys, reinterpret_cast<const std::uint8_t*>(name.data()), 0,
                 static_cast<int>(name.size()));
  }
  WaitForKey(sys, kEsc);
  RestoreScreen(sys);
}

void ShowErrorListing(System& sys, const ErrorListing& listing) {
  for (int i = 0; i < listing.count; ++i) {
    SetCursor(sys, listing.row + i, listing.column);
    PrintString(sys, listing.texts[i]);
  }
  if (listing.listed) SetCursor(sys, listing.row + listing.count, listing.column);
}

void FileErrorScreen(System& sys) {
  SaveScreen(sys);
  SetWindow(sys, kFullScreenShape, 22, " File operation error  ESC = end", 70);
  MessageWindow(sys);
  ShowErrorListing(sys, DosError(sys, 2, 2));
  WaitForKey(sys, kEsc);
  RestoreScreen(sys);
}

}  // namespace kvt

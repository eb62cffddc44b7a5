#include "core/startup.h"

#include <array>
#include <cstring>

#include "console/screen.h"
#include "console/terminal_output.h"
#include "core/kvti_parser.h"
#include "core/kvti_target.h"
#include "core/startup_program.h"
#include "core/system.h"
#include "host/uart/port_opener.h"
#include "platform/file_slots.h"
#include "serial/line_settings.h"
#include "serial/uart_driver.h"
#include "tools/ed12_reader.h"
#include "transfer/send_file.h"

namespace kvt {

namespace {

constexpr std::uint8_t kBannerColour = 50;  // bright cyan
constexpr std::uint8_t kWhite = 70;
constexpr std::uint8_t kVisible = 1;
constexpr std::uint16_t kIdleLimitHundredths = 35;

const std::uint8_t* Text(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

void SetCurrentFileName(System& sys, const char* name) {
  CurrentFileName& record = sys.platform.current_file_name;
  const std::size_t length = std::strlen(name);
  record.name.fill(0);
  std::memcpy(record.name.data(), name, length);
  record.length = static_cast<std::uint8_t>(length);
}

// Reads one start-up file of the phase through slot 0; a file that cannot
// be opened is passed over without a word.
void ReadStartupFile(System& sys, std::uint8_t phase, KvtiParser& parser) {
  sys.startup.startup_phase = phase;
  parser.Reset();
  if (FileOpen(sys, kSlotLoader, sys.platform.current_file_name.name.data(), 0) != 0) return;
  if (phase == 0) {
    LoadStartupProgram(sys);
    return;
  }
  if (phase == 1) ResetEd12Reader(sys);
  // A read error ends the file; what was read so far stays.
  if (SendFile(sys) != 0) FileClose(sys, kSlotLoader);
  if (phase == 2) parser.Finish();
}

void PrintFiveDigits(System& sys, unsigned value) {
  std::array<std::uint8_t, 6> digits{};
  for (int i = 4; i >= 0; --i) {
    digits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('0' + value % 10);
    value /= 10;
  }
  PrintString(sys, digits.data());
}

std::uint8_t TerminalColour(std::uint8_t digit) {
  if (digit < '1' || digit > '7') return kWhite;
  return static_cast<std::uint8_t>((digit - '0') * 10);
}

}  // namespace

bool Startup(System& sys) {
  // 1. (The script's received text and the backlog store are empty in a
  // fresh state record.)
  sys.platform.idle_stopwatch.limit = kIdleLimitHundredths;
  sys.startup.com_port = 1;

  // 2. The whole screen cleared, then the terminal window without row 25.
  ConsoleState& con = sys.console;
  con.active_window = WindowRect{};
  ClearWindow(sys);
  con.active_window = con.terminal_window;
  SetColourNumber(sys, kBannerColour, kVisible);
  SetCursor(sys, 0, 0);
  PrintString(sys, Text(kBanner));

  // 3 and 4. The program, "ED12" and "KVTI".
  SystemKvtiTarget target(sys);
  KvtiParser parser(target);
  sys.core.kvti_parser = &parser;
  if (TakeProgramName(sys)) ReadStartupFile(sys, 0, parser);
  SetCurrentFileName(sys, "ED12");
  ReadStartupFile(sys, 1, parser);
  SetCurrentFileName(sys, "KVTI");
  ReadStartupFile(sys, 2, parser);
  sys.core.kvti_parser = nullptr;

  // 5. The driver for the chosen port, on the line of that port.
  if (sys.host.port_opener != nullptr) {
    host::Uart* uart = sys.host.port_opener->OpenPort(sys.startup.com_port <= 1 ? 1 : 2);
    if (uart == nullptr) return false;
    sys.host.uart = uart;
  }
  InstallUart(sys);
  ResetRings(sys);
  ResetFlowState(sys);

  // 6.
  sys.startup.startup_phase = 0;
  parser.Reset();
  FormatLineSettings(sys);

  // 7.
  SetCursor(sys, 1, 0);
  if (sys.startup.backlog_file_kept == 1) {
    PrintString(sys, Text("Please wait for a while\r"));
    if (sys.core.load_backlog != nullptr) sys.core.load_backlog(sys);
  }

  // 8. Start-up files that were missing leave no error behind.
  sys.platform.file_error_flags.fill(0);

  // 9 and 10.
  PrintFiveDigits(sys, sys.serial.line_settings.uart_write_delay);
  SetCursor(sys, 2, 0);
  SetColourNumber(sys, TerminalColour(sys.startup.startup_colour), kVisible);

  // 11.
  ProgramUart(sys);
  ShowCursor(sys);

  // 12.
  if (sys.startup.start_in_line_editor == 1 && sys.core.open_line_editor != nullptr) {
    sys.core.open_line_editor(sys);
  }
  return true;
}

}  // namespace kvt

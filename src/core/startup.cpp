#include "core/startup.h"

#include <array>
#include <cstring>

#include "console/screen.h"
#include "console/terminal_output.h"
#include "core/kvti_parser.h"
#include "core/kvti_target.h"
#include "core/startup_program.h"
#include "host/uart/port_opener.h"
#include "platform/file_slots.h"
#include "platform/startup_file.h"
#include "script/program_loader.h"
#include "serial/line_settings.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "tools/backlog.h"
#include "tools/ed12_reader.h"
#include "tools/line_editor.h"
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

// The readers of the two start-up files the file sender reads.
class Ed12Sink final : public ByteSink {
 public:
  explicit Ed12Sink(System& sys) : sys_(sys) {}
  bool Take(std::uint8_t byte) override { return ReadEd12(sys_, byte); }

 private:
  System& sys_;
};

class KvtiSink final : public ByteSink {
 public:
  explicit KvtiSink(KvtiParser& parser) : parser_(parser) {}
  bool Take(std::uint8_t byte) override {
    parser_.Feed(byte);
    return false;
  }

 private:
  KvtiParser& parser_;
};

// The open file through the file sender to its reader. A read error ends
// the file; what was read so far stays.
void SendToReader(System& sys, ByteSink& reader) {
  if (SendFile(sys, reader) != 0) FileClose(sys, kSlotLoader);
}

// Reads one start-up file of the phase through slot 0; a file that cannot
// be opened, or is no disk file, is passed over without a word. The
// program file goes to the script loader (which closes the slot), the
// others through the file sender to their readers.
void ReadStartupFile(System& sys, std::uint8_t phase, KvtiParser& parser) {
  sys.startup.startup_phase = phase;
  parser.Reset();
  const std::uint8_t* name = sys.platform.current_file_name.name.data();
  if (OpenStartupFile(sys, kSlotLoader, name, kOpenRead) != 0) return;
  if (phase == 0) {
    LoadStartupScript(sys);
    return;
  }
  if (phase == 1) {
    ResetEd12Reader(sys);
    Ed12Sink ed12(sys);
    SendToReader(sys, ed12);
    return;
  }
  KvtiSink kvti(parser);
  SendToReader(sys, kvti);
  parser.Finish();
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
  // The script's received text and the backlog store start empty with the
  // state record; the line counts as quiet after 0.35 s, and COM1 is the
  // port until the settings say otherwise.
  sys.platform.idle_stopwatch.limit = kIdleLimitHundredths;
  sys.startup.com_port = 1;

  // The whole screen cleared and the banner shown in the terminal window,
  // which leaves out row 25.
  ConsoleState& con = sys.console;
  con.active_window = WindowRect{};
  ClearWindow(sys);
  con.active_window = con.terminal_window;
  SetColourNumber(sys, kBannerColour, kVisible);
  SetCursor(sys, 0, 0);
  PrintString(sys, Text(kBanner));

  // The start-up program (named on the command line, or "AUTOEXEC.PRG"),
  // the twelve editor lines from "ED12" and the settings from "KVTI".
  SystemKvtiTarget target(sys);
  KvtiParser parser(target);
  if (TakeProgramName(sys)) ReadStartupFile(sys, 0, parser);
  SetCurrentFileName(sys, "ED12");
  ReadStartupFile(sys, 1, parser);
  SetCurrentFileName(sys, "KVTI");
  ReadStartupFile(sys, 2, parser);

  // The driver for the chosen port, on the line of that port.
  host::Uart* uart = sys.host.port_opener.OpenPort(sys.startup.com_port <= 1 ? 1 : 2);
  if (uart == nullptr) return false;
  sys.host.uart = uart;
  InstallUart(sys);
  ResetRings(sys);
  ResetFlowState(sys);

  // The file sender is back to sending text, and the line settings the
  // files chose are written out for the settings display.
  sys.startup.startup_phase = 0;
  parser.Reset();
  FormatLineSettings(sys);

  // The backlog of the last run, when the settings keep it in its file.
  SetCursor(sys, 1, 0);
  if (sys.startup.backlog_file_kept == 1) {
    PrintString(sys, Text("Please wait for a while\r"));
    BacklogLoad(sys);
  }

  // Start-up files that were missing leave no error behind.
  sys.platform.file_error_flags.fill(0);

  // The write delay under the banner, and the terminal's own colour from
  // here on.
  PrintFiveDigits(sys, sys.serial.line_settings.uart_write_delay);
  SetCursor(sys, 2, 0);
  SetColourNumber(sys, TerminalColour(sys.startup.startup_colour), kVisible);

  // The port opened: the UART programmed and its interrupts on, the cursor
  // shown.
  ProgramUart(sys);
  ShowCursor(sys);

  // The terminal starts in the line editor when the settings ask for it.
  if (sys.startup.start_in_line_editor == 1) OpenLineEditor(sys);
  return true;
}

}  // namespace kvt

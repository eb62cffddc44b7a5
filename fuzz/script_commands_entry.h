// One random program of the script's line, time and console commands,
// shared by the libFuzzer target and the test that replays its corpus.
//
// The input is read front to back. Its first bytes build the program:
// declarations of M, WM and T registers and a label, then commands whose
// keywords come from the command table (every command of those families
// that has a handler, so a command built later is taken in without a
// change here) with operands put together from the input: numbers at and
// beyond their limits, names declared and undeclared and of the wrong
// kind, "$" names, long runs up to the longest line, quoted texts with
// escapes and garbage bytes. The program is loaded with the real loader
// and its check pass, every command is parsed once more in check mode,
// and the program is loaded again without the check pass and run turn by
// turn of the terminal loop on the fake line and the fake clock, the rest
// of the input choosing what arrives on the line, which keys are typed
// and how far the clock moves between turns. A program that ends on a
// failing command starts again behind it, so every command gets its run.
//
// Returns nullptr when every check held, else what went wrong. The checks:
// a command that passes check mode changes nothing; a command that fails
// changes no register, window or setting; after every turn the cursor is on
// the screen and inside the current window, the windows lie on the screen,
// the registers, the received text and the GOSUB stack are within their
// sizes, a running program's counter is inside the program, the UART runs
// as the line settings say, and no file is left open.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/system.h"
#include "core/terminal_loop.h"
#include "host/dos/posix_dos.h"
#include "host/lines/fake_line.h"
#include "host/uart/uart.h"
#include "platform/file_slots.h"
#include "script/command_dispatch.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/program_loader.h"
#include "serial/line_settings.h"
#include "serial/uart_driver.h"

namespace kvt::fuzz {

// The input, a byte at a time; zeros once it is used up.
class InputBytes {
 public:
  InputBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  bool Empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The commands the programs are made of: the line, time and console
// families, and the register and control commands that set values up and
// loop. Numbers only: keywords and handlers come from the command table.
inline constexpr std::uint8_t kFuzzedCommands[] = {
    // Line commands.
    kCmdSend, kCmdSendwm, kCmdSendm, kCmdBlsend, kCmdSendbrk, kCmdDiscnt, kCmdWait, kCmdWaitw,
    kCmdWwaitw, kCmdIfinrs, kCmdInrst, kCmdSetinwm, kCmdRsinwm, kCmdRsset, kCmdRssti, kCmdKeyrsoff,
    kCmdKeyrson, kCmdSaddlfon, kCmdSaddlfoff, kCmdAddlfon, kCmdAddlfoff, kCmdLecbkon, kCmdLecbkoff,
    kCmdKnjbs, kCmdInrsoff, kCmdInrson, kCmdRicslba, kCmdRpidsp, kCmdFilsclb, kCmdRicslbb,
    // Time commands.
    kCmdTime, kCmdSettime, kCmdDisptime, kCmdAddtime, kCmdCmptime, kCmdSubtime, kCmdWstime,
    kCmdWeek, kCmdTimdspst, kCmdTimdspend,
    // Console commands.
    kCmdDisp, kCmdPrintwm, kCmdPrintm, kCmdLprnwm, kCmdBz, kCmdCls, kCmdLocate, kCmdColor,
    kCmdInputwm, kCmdInputm, kCmdWind, kCmdWinddsp, kCmdKvmenu, kCmdBlset,
    // Values and flow, so that operands name registers holding something.
    kCmdSetm, kCmdAddm, kCmdMovwm, kCmdAddwm, kCmdCnvnw, kCmdIfm, kCmdIfw, kCmdWifw, kCmdIfinkey,
    kCmdTiminkey, kCmdInkeyrst, kCmdGoto, kCmdGosub, kCmdReturn};

// The keywords of the fuzzed commands that have a handler.
inline std::vector<const CommandRow*> FuzzedRows() {
  std::vector<const CommandRow*> rows;
  for (const std::uint8_t number : kFuzzedCommands) {
    const CommandRow* row = FindCommand(number);
    if (row != nullptr && row->handler != &kNotBuilt) rows.push_back(row);
  }
  return rows;
}

// The menu file KVMENU reads: a title, short lines and one of 25 characters.
inline constexpr std::string_view kMenuFile =
    "Title\r\nfirst\r\nsecond\r\n0123456789012345678901234\r\nlast\r\n";

// Builds the program's source text from the input.
class ProgramWriter {
 public:
  explicit ProgramWriter(InputBytes& in) : in_(in) {}

  std::string Write(const std::vector<const CommandRow*>& rows) {
    std::string source =
        "MEM \"N\"\r\nMEM \"V\"\r\nWMEM \"W\"\r\nWMEM \"X\"\r\n"
        "TIMEM \"S\"\r\nTIMEM \"E\"\r\nGOTO \"L\"\r\nLABEL \"L\"\r\n";
    const int commands = 1 + in_.Next() % 24;
    for (int i = 0; i < commands && !rows.empty(); ++i) {
      const CommandRow& row = *rows[in_.Next() % rows.size()];
      source += row.keyword;
      if ((row.flags & kWithoutOperand) == 0) {
        const std::size_t room = kMaxSourceLine - std::strlen(row.keyword) - 3;
        source += " \"" + Operand(room) + "\"";
      }
      source += "\r\n";
    }
    source += "END \"0\"\r\n";
    return source;
  }

 private:
  static constexpr std::array<const char*, 44> kNumbers = {
      "0",    "1",     "2",     "3",     "5",      "7",    "8",     "9",     "10",
      "12",   "13",    "20",    "21",    "22",     "23",   "24",    "25",    "29",
      "31",   "32",    "59",    "60",    "77",     "78",   "79",    "80",    "81",
      "99",   "100",   "250",   "251",   "255",    "256",  "999",   "1000",  "2023",
      "2024", "65535", "65536", "99999", "123456", "H1F_", "hFFFF", "H10000"};
  static constexpr std::array<const char*, 12> kNames = {
      "N", "V", "W", "X", "S", "E", "L", "Q", "n", "NV", "ABCDEFGHIJKLMNOPQRST", ""};
  static constexpr std::string_view kLetters = "CcYMDHIABRE12=;,-_$#' ?&\\";
  static constexpr std::array<const char*, 5> kFiles = {"M.TXT", "M.TXT,2", "m.txt,999", "NONE.TXT",
                                                        "M.TXT,"};

  const char* Number() { return kNumbers[in_.Next() % kNumbers.size()]; }

  // One item of an operand.
  std::string Item() {
    const std::uint8_t kind = in_.Next();
    switch (kind % 14) {
      case 0:
      case 1:
        return kNames[in_.Next() % kNames.size()];
      case 2:
        return std::string("#") + Number();
      case 3:
        return Number();
      case 4:
        return std::string(1, kLetters[in_.Next() % kLetters.size()]);
      case 5:
        return std::string("$") + kNames[in_.Next() % kNames.size()];
      case 6:
        return std::string("'") + Garbage(in_.Next() % 8) + "#13_'";
      case 7:
        return kFiles[in_.Next() % kFiles.size()];
      case 8:
        return std::string(in_.Next(), static_cast<char>('A' + kind % 3));
      case 9:
        // A double-byte character (亜, 88h 9Fh), and a lone lead byte.
        return (kind & 0x10) != 0 ? "\x88\x9f" : "\x81";
      case 10:
        return Garbage(1 + in_.Next() % 4);
      case 11:
        return std::string("#") + Number() + "_";
      case 12:
        return "=";
      default:
        return {};
    }
  }

  // Bytes of any value a source line can hold inside its quotes.
  std::string Garbage(int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
      std::uint8_t b = in_.Next();
      if (b == '\r' || b == '"' || b == 0x1A) b = '.';
      bytes.push_back(static_cast<char>(b));
    }
    return bytes;
  }

  // An operand of up to room bytes: items joined by the separator the
  // input picks, or by nothing.
  std::string Operand(std::size_t room) {
    const std::uint8_t shape = in_.Next();
    static constexpr std::array<char, 4> kSeparators = {',', '-', ';', 0};
    const char separator = kSeparators[shape % kSeparators.size()];
    const int items = shape / 4 % 8;
    std::string operand;
    for (int i = 0; i < items; ++i) {
      if (i > 0 && separator != 0) operand.push_back(separator);
      operand += (shape & 0x20) != 0 ? SoundItem() : Item();
    }
    // Some operands run to the longest line.
    if ((shape & 0xC0) == 0xC0) operand.append(room, 'Z');
    if (operand.size() > room) operand.resize(room);
    return operand;
  }

  // An item most commands take: a declared name, a value or a letter.
  std::string SoundItem() {
    static constexpr std::array<const char*, 6> kDeclared = {"N", "V", "W", "X", "S", "E"};
    const std::uint8_t kind = in_.Next();
    switch (kind % 4) {
      case 0:
        return kDeclared[in_.Next() % kDeclared.size()];
      case 1:
        return std::string("#") + Number();
      case 2:
        return Number();
      default:
        return std::string(1, kLetters[in_.Next() % kLetters.size()]);
    }
  }

  InputBytes& in_;
};

// Keys from the input; when they have run out, a patient user who
// answers a dialog that keeps asking with CR, so no key wait lasts for
// ever. The terminal loop asks once a turn, a waiting dialog many times.
class FuzzKeyboard final : public host::KeyboardBios {
 public:
  static constexpr int kPatience = 200;
  static constexpr std::uint16_t kEnter = 0x1C0D;

  void Press(std::uint16_t key) { keys_.push_back(key); }
  std::optional<std::uint16_t> PeekKey() override {
    if (!keys_.empty()) return keys_.front();
    if (++empty_peeks_ < kPatience) return std::nullopt;
    empty_peeks_ = 0;
    keys_.push_back(kEnter);
    return kEnter;
  }
  std::uint16_t ReadKey() override {
    if (keys_.empty()) return kEnter;
    const std::uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  std::deque<std::uint16_t> keys_;
  int empty_peeks_ = 0;
};

// Stops a run whose fake time runs away: no program of these commands
// waits this long in one turn.
class TimeGuard final : public host::Device {
 public:
  static constexpr host::Nanos kLongestTurn = 2LL * 3600 * host::kSecond;
  void Poll(host::Nanos now) override {
    if (now > limit) throw std::runtime_error("a turn did not end");
  }
  void AddWaits(host::WaitSet&) override {}
  host::Nanos limit = kLongestTurn;
};

// What a command must leave alone when it fails, and what check mode
// leaves alone always.
struct Settings {
  ScriptRegisters registers;
  TerminalOptions options;
  LineSettings line;
  WindowRect active_window;
  WindowRect terminal_window;
  std::uint16_t quiet_time = 0;
  std::uint8_t flow_mode = 0;

  explicit Settings(const System& sys)
      : registers(sys.script.registers),
        options(sys.terminal),
        line(sys.serial.line_settings),
        active_window(sys.console.active_window),
        terminal_window(sys.console.terminal_window),
        quiet_time(sys.platform.idle_stopwatch.limit),
        flow_mode(sys.serial.flow_mode) {}
};

inline bool SameWindow(const WindowRect& a, const WindowRect& b) {
  return a.top == b.top && a.bottom == b.bottom && a.left == b.left && a.right == b.right;
}

inline bool SameRegisters(const ScriptRegisters& a, const ScriptRegisters& b) {
  if (a.m != b.m || a.wm != b.wm) return false;
  for (int i = 0; i < kTimeRegisterCount; ++i) {
    const TimeRegister& x = a.t[i];
    const TimeRegister& y = b.t[i];
    if (x.year != y.year || x.month != y.month || x.day != y.day || x.hour != y.hour ||
        x.minute != y.minute) {
      return false;
    }
  }
  return true;
}

// What differs between two settings records; nullptr when nothing does.
// The options compared are those commands set; the loop's own fields
// (the last key, the running flag) move on their own.
// The display-off flag is left out after a program's end, which clears it.
inline const char* SettingsChange(const Settings& a, const Settings& b, bool ended = false) {
  if (!SameRegisters(a.registers, b.registers)) return "a register";
  const TerminalOptions& x = a.options;
  const TerminalOptions& y = b.options;
  if (x.key_send_off != y.key_send_off || x.local_echo != y.local_echo ||
      x.kanji_bs_double != y.kanji_bs_double || x.lf_after_received_cr != y.lf_after_received_cr ||
      x.lf_after_sent_cr != y.lf_after_sent_cr ||
      (!ended && x.received_display_off != y.received_display_off)) {
    return "a terminal option";
  }
  if (a.line.mode != b.line.mode || a.line.baud_index != b.line.baud_index ||
      a.line.hard_flow != b.line.hard_flow || a.flow_mode != b.flow_mode) {
    return "the line settings";
  }
  if (!SameWindow(a.active_window, b.active_window)) return "the current window";
  if (!SameWindow(a.terminal_window, b.terminal_window)) return "the terminal window";
  if (a.quiet_time != b.quiet_time) return "the quiet time";
  return nullptr;
}

inline bool WindowOnScreen(const WindowRect& w) {
  return w.top <= w.bottom && w.bottom < kScreenRows && w.left <= w.right &&
         w.right < kScreenColumns;
}

inline int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The states no command may leave behind.
inline const char* ImpossibleState(System& sys, const host::FakeLine& wire) {
  const ConsoleState& con = sys.console;
  if (!WindowOnScreen(con.active_window)) return "the current window is off the screen";
  if (!WindowOnScreen(con.terminal_window) || con.terminal_window.bottom >= kScreenRows - 1) {
    return "the terminal window is off its rows";
  }
  if (con.cursor.row >= kScreenRows || con.cursor.column >= kScreenColumns) {
    return "the cursor is off the screen";
  }
  const WindowRect& w = con.active_window;
  if (con.cursor.row < w.top || con.cursor.row > w.bottom || con.cursor.column < w.left ||
      con.cursor.column > w.right) {
    return "the cursor is outside the current window";
  }
  const ScriptState& s = sys.script;
  for (const auto& text : s.registers.wm) {
    if (text[kScriptBufferSize - 1] != 0) return "a WM register's text is not terminated";
  }
  for (const TimeRegister& t : s.registers.t) {
    if (t.month > 12 || t.day > 31 || t.hour > 23 || t.minute > 59) {
      return "a T register's field is out of range";
    }
    if (t.month >= 1 && (t.day < 1 || t.day > DaysInMonth(t.year, t.month))) {
      return "a T register's day is not in its month";
    }
  }
  if (s.received.count > kReceivedTextMax || s.received.text[s.received.count] != 0) {
    return "the received text is over its size";
  }
  if (s.gosub.depth > kGosubDepth) return "the GOSUB stack is over its depth";
  if (sys.terminal.program_running == 1 && s.program_counter >= s.image.count) {
    return "the program counter left the program";
  }
  if (s.current_command == 0 && s.sub_state != 0) return "a sub-state outlives its command";
  const LineSettings& line = sys.serial.line_settings;
  if (line.baud_index < kMinBaudIndex || line.baud_index > kMaxBaudIndex) {
    return "the baud index is out of range";
  }
  // The UART runs as the settings say.
  const host::LineFormat& format = wire.format();
  const int data_bits = (line.mode & kModeLengthMask) == kModeLength7 ? 7 : 8;
  const int stop_bits = (line.mode & kModeStopMask) == kModeStop2 ? 2 : 1;
  const host::Parity parity = (line.mode & kModeParity) == 0 ? host::Parity::kNone
                              : (line.mode & kModeEven) != 0 ? host::Parity::kEven
                                                             : host::Parity::kOdd;
  if (format.baud != BaudTableRow(line.baud_index).rate || format.data_bits != data_bits ||
      format.stop_bits != stop_bits || format.parity != parity) {
    return "the UART is not programmed as the line settings say";
  }
  for (int slot = 0; slot < kFileSlotCount; ++slot) {
    if (SlotHandle(sys, slot) != 0) return "a file is left open";
  }
  return nullptr;
}

using Screen = std::array<host::Cell, std::size_t{kScreenRows} * kScreenColumns>;
inline Screen CopyScreen(const host::VideoMemory& video) {
  Screen cells;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) cells[r * kScreenColumns + c] = video.At(r, c);
  }
  return cells;
}

// Every command parsed once more in check mode: passing, it changes
// nothing at all; failing, no register, window or setting.
inline const char* CheckModePass(System& sys, host::FakeLine& line, host::VideoMemory& video) {
  ScriptState& s = sys.script;
  for (int i = 0; i < s.image.count; ++i) {
    const std::uint8_t number = s.image.buffer[s.image.line_table[i]];
    if ((OperandFlags(number) & kDeclaresName) != 0) continue;
    const Settings before(sys);
    const std::size_t sent = line.sent().size();
    const ScreenCursor cursor = sys.console.cursor;
    const Screen screen = CopyScreen(video);
    s.program_counter = static_cast<std::uint16_t>(i);
    s.parse_position = s.image.line_table[i];
    s.current_command = number;
    s.check_mode = 1;
    s.error = 0;
    DispatchCommand(sys, number);
    s.check_mode = 0;
    const bool failed = s.error != 0;
    s.current_command = 0;
    s.sub_state = 0;
    s.error = 0;
    if (const char* what = SettingsChange(before, Settings(sys))) {
      std::fprintf(stderr, "check mode of %s changed %s\n", FindCommand(number)->keyword, what);
      return "check mode changed something";
    }
    if (line.sent().size() != sent) return "check mode sent something";
    if (failed) continue;
    const bool same = sys.console.cursor.row == cursor.row &&
                      sys.console.cursor.column == cursor.column && CopyScreen(video) == screen;
    if (!same) {
      std::fprintf(stderr, "check mode of %s showed something\n", FindCommand(number)->keyword);
      return "check mode showed something";
    }
  }
  return nullptr;
}

// Loads the program named P.PRG in the directory (drive C) with the
// loader's flags as given. Returns whether it runs.
inline bool Load(System& sys, bool quiet, bool check, bool keep) {
  CurrentFileName& name = sys.platform.current_file_name;
  static constexpr char kName[] = "C:\\P.PRG";
  name.name.fill(0);
  std::memcpy(name.name.data(), kName, sizeof kName);
  name.length = sizeof kName - 1;
  if (FileOpen(sys, kSlotLoader, name.name.data(), 0) != 0) return false;
  LoaderFlags& flags = sys.script.loader;
  flags.quiet = quiet ? 1 : 0;
  flags.skip_check = check ? 0 : 1;
  flags.keep_registers = keep ? 1 : 0;
  LoadProgram(sys, LoaderScreen::kSave);
  return sys.terminal.program_running == 1;
}

// What the rest of the input does before a turn.
inline void Happen(InputBytes& in, host::FakeClock& clock, host::FakeLine& line,
                   FuzzKeyboard& keys) {
  static constexpr std::array<host::Nanos, 8> kSteps = {
      host::kMilli,      50 * host::kMilli,  360 * host::kMilli,  host::kSecond,
      5 * host::kSecond, 30 * host::kSecond, 120 * host::kSecond, 300 * host::kSecond};
  static constexpr std::array<std::string_view, 4> kReplies = {"login:", "ERROR 123\r\n",
                                                               "Password: ", "\x1b[31mred\x1b[m"};
  const std::uint8_t what = in.Next();
  switch (what % 8) {
    case 3: {
      std::vector<std::uint8_t> bytes(in.Next() % 64);
      for (std::uint8_t& b : bytes) b = in.Next();
      line.Arrive(clock.Peek(), bytes);
      break;
    }
    case 4: {
      // A plain character, CR, ESC, BS, or a double-byte character (亜);
      // never the hot-key prefix nor an extended key, which open the menu.
      const std::uint8_t c = in.Next();
      if (c == 0xFF) {
        keys.Press(0x0088);
        keys.Press(0x009F);
      } else if (c >= 0xF0) {
        static constexpr std::array<std::uint16_t, 3> kControls = {0x1C0D, 0x011B, 0x0E08};
        keys.Press(kControls[c % 3]);
      } else if (c != 0 && c != 0x1C) {
        keys.Press(c);
      }
      break;
    }
    case 5:
      clock.Advance(kSteps[in.Next() % kSteps.size()]);
      break;
    case 6:
      line.Arrive(clock.Peek(), kReplies[in.Next() % kReplies.size()]);
      break;
    default:
      break;
  }
}

inline constexpr int kMaxTurns = 3000;

// directory: an empty host directory that becomes every drive.
inline const char* RunScriptCommandsInput(const std::uint8_t* data, std::size_t size,
                                          const std::string& directory) {
  InputBytes in(data, size);
  const std::uint8_t options = in.Next();
  ProgramWriter writer(in);
  const std::string source = writer.Write(FuzzedRows());
  for (const auto& [file, text] :
       {std::pair{"/P.PRG", std::string_view(source)}, std::pair{"/M.TXT", kMenuFile}}) {
    std::FILE* out = std::fopen((directory + file).c_str(), "wb");
    if (out == nullptr) return "cannot write the program";
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    std::fclose(out);
    if (!written) return "cannot write the program";
  }

  std::vector<host::DriveMapping> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) drives.push_back({letter, directory});
  host::FakeClock clock;
  host::Machine machine(clock);
  host::FakeLine line(clock, false);
  host::Uart uart(machine, line, host::UartModel::k16550A, 0x3F8, 4);
  host::PosixDos dos(machine, drives, {});
  host::VideoMemory video;
  FuzzKeyboard keys;
  TimeGuard guard;
  System sys(Host{.clock = &clock,
                  .machine = &machine,
                  .dos = &dos,
                  .video = &video,
                  .keyboard = &keys,
                  .uart = &uart});
  InstallUart(sys);
  ResetRings(sys);
  ResetFlowState(sys);
  ProgramUart(sys);
  sys.console.active_window = sys.console.terminal_window;
  machine.Attach(guard);

  const char* problem = nullptr;
  try {
    // The loader's own check pass, then every command in check mode.
    Load(sys, (options & 1) != 0, true, false);
    if (sys.terminal.program_running == 1) ResetInterpreter(sys);
    if (sys.script.image.count > 0) problem = CheckModePass(sys, line, video);
    if (problem == nullptr) problem = ImpossibleState(sys, line);
    // Running without the check pass, so faulty commands fail as they run;
    // the registers are kept, so a failure's registers can be compared.
    const bool keep = (options & 2) == 0;
    if (problem == nullptr && Load(sys, true, false, keep)) {
      // Taken as each command begins: a command that waits changes
      // nothing before it ends.
      Settings before(sys);
      std::uint16_t at = 0;
      for (int turn = 0; turn < kMaxTurns && sys.terminal.program_running == 1; ++turn) {
        Happen(in, clock, line, keys);
        if (sys.script.current_command == 0) {
          before = Settings(sys);
          at = sys.script.program_counter;
        }
        guard.limit = clock.Peek() + TimeGuard::kLongestTurn;
        if (!TerminalTurn(sys)) machine.Idle();
        problem = ImpossibleState(sys, line);
        if (problem != nullptr) break;
        if (sys.terminal.program_running == 1 || sys.script.error != 1) continue;
        if (keep) {
          if (const char* what = SettingsChange(before, Settings(sys), true)) {
            std::fprintf(
                stderr, "%s failed and changed %s\n",
                FindCommand(sys.script.image.buffer[sys.script.image.line_table[at]])->keyword,
                what);
            problem = "a failing command changed something";
            break;
          }
        }
        // The program ended on a failure: it starts again behind the
        // failing command, so the commands after it run too.
        if (at + 1 < sys.script.image.count) {
          sys.script.error = 0;
          sys.script.program_counter = static_cast<std::uint16_t>(at + 1);
          sys.terminal.program_running = 1;
        }
      }
    }
  } catch (const std::runtime_error&) {
    problem = "a turn did not end";
  }
  machine.Detach(guard);
  if (problem != nullptr) std::fprintf(stderr, "program:\n%s", source.c_str());
  return problem;
}

}  // namespace kvt::fuzz

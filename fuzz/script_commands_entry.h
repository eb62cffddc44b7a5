// One random program of the script's line, time and console commands,
// shared by the libFuzzer target and the test that replays its corpus.
//
// The input is read front to back. Its first bytes build the program (see
// script_program_writer.h). The program is loaded with the real loader and
// its check pass, every command is parsed once more in check mode, and the
// program is loaded again without the check pass and run turn by turn of
// the terminal loop on the fake line and the fake clock, the rest of the
// input choosing what arrives on the line, which keys are typed and how far
// the clock moves between turns. A program that ends on a failing command
// starts again behind it, so every command gets its run.
//
// Returns nullptr when every check held, else what went wrong. The checks
// (script_invariants.h): a command that passes check mode changes nothing;
// a command that fails changes no register, window or setting, and one the
// check pass refused fails when it runs; a program's end resets what the
// interpreter's reset clears; after every
// turn the cursor is on the screen (WIND leaves it where it was, so it
// may stand outside the current window), the windows lie on the screen, the registers, the received
// text and the GOSUB stack are within their sizes, a running program's counter is inside the
// program, the UART runs as the line settings say, and no file is left open.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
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

#include "core/terminal_loop.h"
#include "fuzz/script_invariants.h"
#include "fuzz/script_program_writer.h"
#include "host/absent_parts.h"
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
#include "system/system.h"

namespace kvt::fuzz {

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

// Every command parsed once more in check mode: passing, it changes
// nothing at all; failing, no register, window or setting.
// The commands it refused are marked in refused.
using Refused = std::bitset<kLineTableSize>;
inline const char* CheckModePass(System& sys, host::FakeLine& line, host::VideoMemory& video,
                                 Refused& refused) {
  ScriptState& s = sys.script;
  for (int i = 0; i < s.image.count; ++i) {
    const std::uint8_t number = s.image.buffer[s.image.line_table[i]];
    if ((OperandFlags(number) & kDeclaresName) != 0) continue;
    const Settings before(sys);
    const std::size_t sent = line.sent().size();
    const std::size_t events = line.events().size();
    const SecondsTimer timer = sys.platform.seconds_timer_b;
    const ReceivedText& r = s.received;
    const std::array<int, 4> received = {static_cast<int>(r.appended), r.count, r.new_data,
                                         r.settled};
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
    refused[static_cast<std::size_t>(i)] = failed;
    s.current_command = 0;
    s.sub_state = 0;
    s.error = 0;
    if (const char* what = SettingsChange(before, Settings(sys))) {
      std::fprintf(stderr, "check mode of %s changed %s\n", FindCommand(number)->keyword, what);
      return "check mode changed something";
    }
    if (line.sent().size() != sent) return "check mode sent something";
    if (line.events().size() != events) return "check mode touched the line";
    const SecondsTimer& t = sys.platform.seconds_timer_b;
    if (t.counter != timer.counter || t.limit != timer.limit || t.expired != timer.expired) {
      return "check mode started the script's timer";
    }
    if (received !=
        std::array<int, 4>{static_cast<int>(r.appended), r.count, r.new_data, r.settled}) {
      return "check mode changed the received text";
    }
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
    case 7: {
      // More than the received text holds, a reply at its end.
      const std::uint8_t n = in.Next();
      if (n % 4 != 0) break;
      std::string flood(kReceivedTextMax - 64 + n, static_cast<char>('a' + n % 26));
      flood += kReplies[n / 4 % kReplies.size()];
      line.Arrive(clock.Peek(), flood);
      break;
    }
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
  host::GivenUartOpener port_opener(uart);
  host::AbsentParts absent;
  System sys(Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = keys,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = port_opener,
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
    Refused refused;
    if (sys.script.image.count > 0) problem = CheckModePass(sys, line, video, refused);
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
        // The run reads the operand as the check pass read it.
        if (sys.script.error == 0 && sys.script.current_command == 0 && refused[at]) {
          std::fprintf(
              stderr, "%s ran after the check pass refused it\n",
              FindCommand(sys.script.image.buffer[sys.script.image.line_table[at]])->keyword);
          problem = "a command the check pass refused ran";
          break;
        }
        if (sys.terminal.program_running == 1) continue;
        // Every end passes through the reset. (A key typed in the turn
        // of the end is news again after it.)
        const ScriptState& ended = sys.script;
        if (ended.current_command != 0 || ended.received.new_data != 0 ||
            ended.received.settled != 0 || sys.terminal.received_display_off != 0) {
          problem = "a program ended without the reset";
          break;
        }
        if (sys.script.error != 1) continue;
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

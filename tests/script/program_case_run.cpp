/*
 * Runs a parsed case on a simulated machine and lists what did not hold. The case's files and
 * program are written to a fresh directory, the program is loaded the way start-up does it, and
 * keys and line bytes are queued by time before the first turn. Turns then run until the program
 * stops or a limit is reached. Registers are sampled along the way, while the screen, the files
 * and the sent bytes are read after the run.
 */
#include "script/program_case_run.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "console/console_fixture.h"
#include "core/terminal_loop.h"
#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/lines/fake_line.h"
#include "host/uart/uart.h"
#include "platform/file_slots.h"
#include "script/command_table.h"
#include "script/program_loader.h"
#include "serial/driver_setup.h"
#include "support/temp_directory.h"
#include "support/working_directory.h"
#include "system/system.h"

namespace kvt::testing {

namespace {

constexpr char kProgramName[] = "AUTOEXEC.PRG";
// Time for what the program sent last to leave the transmitter.
constexpr host::Nanos kDrainTime = 200 * host::kMilli;

// The system a case runs on, made afresh for each case: COM1's UART on a
// fake line with the driver installed, headless video, keys queued by
// time, and DOS working in a directory of the case's own.
struct CaseBench {
  // Runs once all members below are built, so the driver starts on a complete system.
  CaseBench() {
    StartDriver(sys);
    sys.console.active_window = sys.console.terminal_window;
  }

  // The order of the members matters: they are built from top to bottom, many from ones above
  // them, and destroyed in reverse. The working directory is thus given up before the directory
  // itself goes.
  test::TempDirectory dir;
  WorkingDirectory cwd{dir.path()};
  host::FakeClock clock;
  host::Machine machine{clock};
  host::FakeLine line{clock, false};
  host::Uart uart{machine, line, host::UartModel::k16550A, 0x3F8, 4};
  host::GivenUartOpener port_opener{uart};
  host::PosixDos dos{machine, {}, {}};
  host::VideoMemory video;
  FakeKeyboard keyboard{clock};
  host::NoStatusDisplay status;
  host::ShiftJisCharset shift_jis;
  System sys{Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = keyboard,
                  .status = status,
                  .charset = shift_jis,
                  .port_opener = port_opener,
                  .uart = &uart}};
};

// Makes the parent directories, so a name may contain a path. A file that exists is replaced: when
// a case names a file twice, the later contents stay. Binary mode keeps CR LF and Ctrl-Z as given.
void WriteFile(const test::TempDirectory& dir, const std::string& name,
               const std::string& contents) {
  const std::filesystem::path path = dir / name;
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream(path, std::ios::binary) << contents;
}

// Nullopt when the file cannot be opened, which differs from an empty file, read as an empty
// string.
std::optional<std::string> ReadFile(const test::TempDirectory& dir, const std::string& name) {
  std::ifstream in(dir / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The row's characters, trailing blanks and zeros cut; row from 0.
std::string RowText(const host::VideoMemory& video, int row) {
  std::string text;
  for (int c = 0; c < host::VideoMemory::kColumns; ++c) {
    const std::uint8_t ch = video.At(row, c).ch;
    // A zero cell counts as a blank, so both look the same to an expectation.
    text.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
  }
  // For a row of blanks only, the search gives npos; adding 1 wraps it to 0 and the result is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The screen's rows that hold anything, for a report that needs them.
std::string ScreenDump(const host::VideoMemory& video) {
  // Rows are numbered from 1 and escaped as in a case file, so a reported row can be set beside an
  // "expect row" line.
  std::string dump;
  for (int r = 0; r < host::VideoMemory::kRows; ++r) {
    const std::string text = RowText(video, r);
    if (!text.empty()) dump += "\n  row " + std::to_string(r + 1) + " = " + EncodeEscapes(text);
  }
  return dump.empty() ? "\n  (the screen is empty)" : dump;
}

// The register number (from 1) of the declaration of that kind whose name
// (its operand up to the first comma) is name; 0 when none is.
int FindRegister(const ProgramImage& image, std::uint8_t kind, const std::string& name) {
  for (int i = 0; i < image.count; ++i) {
    // A command in the buffer is its kind byte, then the register number, then the operand. The
    // operand must end in a zero, since strcspn stops only there or at a comma; "N,5" is compared
    // as "N". The first matching declaration wins.
    const std::uint16_t at = image.line_table[i];
    if (image.buffer[at] != kind) continue;
    const char* operand = reinterpret_cast<const char*>(&image.buffer[at + 2]);
    const std::size_t length = std::strcspn(operand, ",");
    if (std::string_view(operand, length) == name) return image.buffer[at + 1];
  }
  return 0;
}

// What a register expectation looks at: its register, and its value or
// text as last seen while the program ran.
struct Watched {
  // Kept in a vector parallel to the expectations. The number stays 0 for other kinds and for
  // names the program does not declare, and such entries are skipped.
  int number = 0;
  std::uint16_t value = 0;
  std::string text;
};

// Overwrites the last sample. Both vectors must have the same length, as entries are paired by
// index.
void Watch(const System& sys, const std::vector<CaseExpectation>& expectations,
           std::vector<Watched>& watched) {
  for (std::size_t i = 0; i < expectations.size(); ++i) {
    Watched& w = watched[i];
    if (w.number == 0) continue;
    if (expectations[i].kind == ExpectKind::kRegister) {
      // Register numbers start at 1, the arrays at 0.
      w.value = sys.script.registers.m[w.number - 1];
    } else {
      // Read as a zero-terminated string, so bytes after the first zero are not seen.
      w.text = reinterpret_cast<const char*>(sys.script.registers.wm[w.number - 1].data());
    }
  }
}

// Whether the command the next step fetches is END.
bool EndIsNext(const ScriptState& s) {
  // The counter is checked against the count before it indexes the line table. A command still in
  // progress means that nothing new is fetched.
  return s.current_command == 0 && s.program_counter < s.image.count &&
         s.image.buffer[s.image.line_table[s.program_counter]] == kCmdEnd;
}

std::string Quoted(const std::string& bytes) {
  return "\"" + EncodeEscapes(bytes) + "\"";
}

// Compares byte for byte and adds nothing when both are equal. The message shows escapes, so a
// stray CR or blank can be seen.
void CompareText(std::vector<CaseMismatch>& out, int line, const std::string& what,
                 const std::string& expected, const std::string& actual) {
  if (expected == actual) return;
  out.push_back(
      {.line = line, .message = what + " is " + Quoted(actual) + ", expected " + Quoted(expected)});
}

// Register kinds use the sample in w; the others look at the bench as the run left it, so this
// must come after the last turn.
void CompareExpectation(std::vector<CaseMismatch>& out, CaseBench& b, const CaseExpectation& e,
                        const Watched& w, const std::string& sent) {
  switch (e.kind) {
    case ExpectKind::kRegister:
      if (w.value != e.value) {
        out.push_back({.line = e.line,
                       .message = "register " + e.name + " is " + std::to_string(w.value) +
                                  ", expected " + std::to_string(e.value)});
      }
      return;
    case ExpectKind::kWm:
      return CompareText(out, e.line, "wm " + e.name, e.text, w.text);
    case ExpectKind::kRow:
      return CompareText(out, e.line, "row " + std::to_string(e.row), e.text,
                         RowText(b.video, e.row - 1));
    case ExpectKind::kSent:
      return CompareText(out, e.line, "what the line got", e.text, sent);
    case ExpectKind::kFile: {
      const std::optional<std::string> contents = ReadFile(b.dir, e.name);
      if (!contents) {
        out.push_back({.line = e.line, .message = "file " + e.name + " does not exist"});
        return;
      }
      return CompareText(out, e.line, "file " + e.name, e.text, *contents);
    }
    case ExpectKind::kFileAbsent:
      if (b.dir.Exists(e.name)) {
        out.push_back({.line = e.line, .message = "file " + e.name + " exists, expected absent"});
      }
      return;
  }
}

}  // namespace

// An empty result means that everything held. A program that cannot be opened or does not start
// ends the run early with that one mismatch, its other expectations left unchecked.
std::vector<CaseMismatch> RunProgramCase(const ProgramCase& c, const CaseLimits& limits) {
  std::vector<CaseMismatch> out;
  CaseBench b;
  for (const CaseFile& f : c.files) WriteFile(b.dir, f.name, f.contents);
  WriteFile(b.dir, kProgramName, c.program);

  // Start-up's way in: the default name in the record, the file open in
  // slot 0, the loader without its check pass.
  if (FileOpen(b.sys, kSlotLoader, b.sys.platform.current_file_name.name.data(), 0) != 0) {
    out.push_back({.line = 0, .message = std::string("cannot open ") + kProgramName});
    return out;
  }
  LoadStartupScript(b.sys);
  if (b.sys.terminal.program_running != 1) {
    out.push_back({.line = c.outcome_line,
                   .message = "the program did not start; the screen:" + ScreenDump(b.video)});
    return out;
  }

  // Registers are looked up once, after loading, because the names are found in the loaded image.
  std::vector<Watched> watched(c.expectations.size());
  for (std::size_t i = 0; i < c.expectations.size(); ++i) {
    const CaseExpectation& e = c.expectations[i];
    if (e.kind != ExpectKind::kRegister && e.kind != ExpectKind::kWm) continue;
    const std::uint8_t kind = e.kind == ExpectKind::kRegister ? kCmdMem : kCmdWmem;
    watched[i].number = FindRegister(b.sys.script.image, kind, e.name);
    // Reported here and skipped in the final comparison, so a missing declaration gives one
    // message, not two.
    if (watched[i].number == 0) {
      out.push_back({.line = e.line,
                     .message = "the program declares no " +
                                std::string(kind == kCmdMem ? "MEM" : "WMEM") + " " + e.name});
    }
  }

  // Taken after loading, so the times in the case count from the program's start.
  const host::Nanos start = b.clock.Peek();
  for (const CaseInput& k : c.keys) {
    // All bytes of one entry are due at the same moment, one key each. The cast keeps a byte such
    // as 0x82 from turning negative where char is signed.
    for (const char ch : k.bytes) {
      b.keyboard.Type(static_cast<std::uint8_t>(ch), start + k.at_ms * host::kMilli);
    }
  }
  for (const CaseInput& l : c.line) b.line.Arrive(start + l.at_ms * host::kMilli, l.bytes);

  // The terminal loop's turns, the machine sleeping after a turn that
  // found nothing, as kvt runs them.
  const host::Nanos deadline = start + limits.fake_ms * host::kMilli;
  bool ended_by_end = false;
  int turns = 0;
  // A first sample before any turn, so a program that stops in its very first turn still has
  // values to compare.
  Watch(b.sys, c.expectations, watched);
  while (b.sys.terminal.program_running == 1 && turns < limits.turns && b.clock.Peek() < deadline) {
    // Must be asked before the turn, which may run the command and move the counter on.
    const bool end_next = EndIsNext(b.sys.script);
    if (TerminalTurn(b.sys)) {
      b.machine.MarkProgress();
    } else {
      b.machine.Idle();
    }
    ++turns;
    if (b.sys.terminal.program_running == 1) {
      // Sampled only while the program still runs. After the turn that stops it, the values from
      // the end of the turn before are the ones compared.
      Watch(b.sys, c.expectations, watched);
    } else {
      // Both parts are needed: END was the command due, and the turn raised no error. Any other
      // stop counts as ending with an error.
      ended_by_end = end_next && b.sys.script.error == 0;
    }
  }
  // Lets the last bytes leave the transmitter before the sent text is read; without the wait its
  // tail could be missing.
  b.machine.WaitUntil(b.clock.Now() + kDrainTime);
  const std::string sent = b.line.SentText();

  // Still running means that the turn or time limit was reached. The outcome is then not compared,
  // as there is none.
  if (b.sys.terminal.program_running == 1) {
    out.push_back({.line = c.outcome_line,
                   .message = "the program still runs after " + std::to_string(turns) +
                              " turns and " +
                              std::to_string((b.clock.Peek() - start) / host::kMilli) +
                              " ms; the screen:" + ScreenDump(b.video)});
  } else if (ended_by_end != (c.outcome == CaseOutcome::kEnd)) {
    out.push_back({.line = c.outcome_line,
                   .message = std::string(ended_by_end ? "the program ended with END"
                                                       : "the program ended with an error") +
                              "; the screen:" + ScreenDump(b.video)});
  }
  // Checked even after a wrong outcome or a reached limit, so one run reports every mismatch.
  for (std::size_t i = 0; i < c.expectations.size(); ++i) {
    const CaseExpectation& e = c.expectations[i];
    const bool is_register = e.kind == ExpectKind::kRegister || e.kind == ExpectKind::kWm;
    if (is_register && watched[i].number == 0) continue;
    CompareExpectation(out, b, e, watched[i], sent);
  }
  // Outcome and undeclared registers were added ahead of the rest, so the list is put in the order
  // of the case file. Being stable, the sort keeps messages for the same line in the order they
  // were found.
  std::stable_sort(out.begin(), out.end(),
                   [](const CaseMismatch& x, const CaseMismatch& y) { return x.line < y.line; });
  return out;
}

}  // namespace kvt::testing

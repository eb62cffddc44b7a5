// Speed of the script engine inside the terminal loop: a compute loop of
// 2.6 million commands (two nested counting loops over 16-bit registers)
// run one command per turn of TerminalTurn, with no key and nothing
// received, on the host a headless session uses (real clock, the machine's
// safe points, a pseudo-terminal line behind the emulated UART, the key
// file keyboard). Next to it, in the same run: the interpreter alone
// (RunStep in a loop, no terminal turn) and a plain C++ loop doing the
// same counting, with the turn's figure reported as a fraction of each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/terminal_loop.h"
#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/keyboard/key_file_keyboard.h"
#include "host/lines/open_line.h"
#include "host/uart/uart.h"
#include "host/video/cell_glyphs.h"
#include "host/video/cp932_table.h"
#include "host/video/headless_screen.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/program_image.h"
#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt {
namespace {

constexpr int kInner = 65000;
constexpr int kOuter = 10;

struct Line {
  std::string_view keyword;
  std::string_view operand;
};
constexpr Line kProgram[] = {
    {"MEM", "I"},       {"MEM", "J"},     {"SETM", "J,#0"},      {"LABEL", "O"}, {"SETM", "I,#0"},
    {"LABEL", "L"},     {"ADDM", "I,#1"}, {"IFM", "I,#65000,B"}, {"GOTO", "L"},  {"ADDM", "J,#1"},
    {"IFM", "J,#10,B"}, {"GOTO", "O"},    {"END", "0"},
};

// The program stored as the loader stores it, declarations numbered in
// order; started at its first command.
void LoadComputeLoop(System& sys) {
  ScriptState& s = sys.script;
  ClearImage(s.image);
  std::uint8_t mem = 0;
  for (const Line& line : kProgram) {
    const int number = FindKeyword(reinterpret_cast<const std::uint8_t*>(line.keyword.data()),
                                   static_cast<int>(line.keyword.size()));
    const std::uint8_t sequence = number == kCmdMem ? ++mem : 0;
    if (AppendCommand(s.image, static_cast<std::uint8_t>(number), sequence,
                      reinterpret_cast<const std::uint8_t*>(line.operand.data()),
                      static_cast<int>(line.operand.size())) != StoreResult::kStored) {
      std::abort();
    }
  }
  s.loader = LoaderFlags{};
  ResetInterpreter(sys);
  s.error = 0;
  s.gosub.depth = 0;
  sys.terminal.program_running = 1;
}

// The host of a headless session, on a pseudo-terminal line.
struct Session {
  Session() {
    machine.Attach(screen);
    machine.Attach(keyboard);
    sys.console.active_window = sys.console.terminal_window;
    InstallUart(sys);
    ResetRings(sys);
    ResetFlowState(sys);
    ProgramUart(sys);
  }
  ~Session() { ReleaseUart(sys); }

  host::Cp932Table table;
  host::CellGlyphs glyphs{table};
  host::RealClock clock;
  host::Machine machine{clock};
  host::VideoMemory video;
  host::HeadlessScreen screen{video, glyphs};
  host::KeyFileKeyboard keyboard{{}, machine, video, glyphs};
  std::unique_ptr<host::Line> line = OpenPty();
  host::Uart uart{machine, *line, host::UartModel::k16550A, 0x3F8, 4};
  host::GivenUartOpener port_opener{uart};
  host::PosixDos dos{machine, {}, {}};
  host::AbsentParts absent;
  System sys{Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = keyboard,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = port_opener,
                  .uart = &uart}};

 private:
  static std::unique_ptr<host::Line> OpenPty() {
    host::OpenResult opened = host::OpenLine("pty", {.notice = [](const std::string&) {}});
    if (!opened.line) std::abort();
    return std::move(opened.line);
  }
};

// Runs the program to its end with the given step; returns the commands
// run, 0 when the program ended with an error (a command it needs is
// missing or failed).
template <typename Step>
std::int64_t RunToEnd(System& sys, Step step) {
  std::int64_t commands = 0;
  while (sys.terminal.program_running == 1) {
    step();
    ++commands;
  }
  return sys.script.error == 0 ? commands : 0;
}

constexpr const char* kProgramFailed = "the compute loop ended with an error";

// The same counting as the program, in plain C++: one unit of work per
// command the program runs.
std::int64_t CountPlainly() {
  std::uint16_t i = 0;
  std::uint16_t j = 0;
  std::int64_t operations = 3;
  do {
    operations += 2;
    i = 0;
    do {
      ++i;
      benchmark::DoNotOptimize(i);
      operations += 4;
    } while (i < kInner);
    --operations;
    ++j;
    benchmark::DoNotOptimize(j);
    operations += 3;
  } while (j < kOuter);
  return operations;
}

template <typename Run>
double BestRate(Run run) {
  double best = 0;
  for (int k = 0; k < 3; ++k) {
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t n = run();
    if (n == 0) return 0.0;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::max(best, static_cast<double>(n) / took.count());
  }
  return best;
}

double PlainRate() {
  static const double rate = BestRate(CountPlainly);
  return rate;
}

double StepRate() {
  static const double rate = [] {
    Session session;
    return BestRate([&session] {
      LoadComputeLoop(session.sys);
      return RunToEnd(session.sys, [&session] { RunStep(session.sys); });
    });
  }();
  return rate;
}

void Report(benchmark::State& state, std::int64_t commands) {
  state.counters["commands/s"] =
      benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
  state.counters["commands"] =
      static_cast<double>(commands) / static_cast<double>(state.iterations());
}

void BM_PlainCountingBaseline(benchmark::State& state) {
  std::int64_t operations = 0;
  for (auto _ : state) operations += CountPlainly();
  Report(state, operations);
}
BENCHMARK(BM_PlainCountingBaseline)->Unit(benchmark::kMillisecond);

void BM_InterpreterSteps(benchmark::State& state) {
  Session session;
  std::int64_t commands = 0;
  for (auto _ : state) {
    LoadComputeLoop(session.sys);
    const std::int64_t n = RunToEnd(session.sys, [&session] { RunStep(session.sys); });
    if (n == 0) {
      state.SkipWithError(kProgramFailed);
      return;
    }
    commands += n;
  }
  Report(state, commands);
  state.counters["vs_plain"] =
      benchmark::Counter(static_cast<double>(commands) / PlainRate(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterSteps)->Unit(benchmark::kMillisecond);

void BM_ComputeLoopInTerminalTurns(benchmark::State& state) {
  const double plain = PlainRate();
  const double steps = StepRate();
  if (steps == 0) {
    state.SkipWithError(kProgramFailed);
    return;
  }
  Session session;
  host::Machine& machine = session.machine;
  std::int64_t commands = 0;
  for (auto _ : state) {
    LoadComputeLoop(session.sys);
    // As TerminalLoop runs it: a turn that did something marks progress.
    const std::int64_t n = RunToEnd(session.sys, [&session, &machine] {
      if (TerminalTurn(session.sys)) {
        machine.MarkProgress();
      } else {
        machine.Idle();
      }
    });
    if (n == 0) {
      state.SkipWithError(kProgramFailed);
      return;
    }
    commands += n;
  }
  Report(state, commands);
  state.counters["vs_plain"] =
      benchmark::Counter(static_cast<double>(commands) / plain, benchmark::Counter::kIsRate);
  state.counters["vs_steps"] =
      benchmark::Counter(static_cast<double>(commands) / steps, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComputeLoopInTerminalTurns)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvt

BENCHMARK_MAIN();

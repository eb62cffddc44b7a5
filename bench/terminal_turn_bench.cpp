// The cost of one turn of the terminal loop, outside whatever a turn hands
// its work to. The keyboard is the real one on a pseudo-terminal that
// nobody types on, the line an endless source in memory (so no host call
// is measured but the machine's own polls), the screen video memory.
//  - Idle turns: a program that loops on a label and its GOTO, no key,
//    nothing received, nothing queued: the overhead a running program pays
//    per command. Reported in ns per turn and as the overhead over the
//    interpreter's step called alone on the same program, also in clock
//    reads, both measured in the same run.
//  - Receiving turns: every turn takes one received byte through the UART,
//    the interrupt handler and the receive ring to the output engine.
//    Reported in MiB/s and as a ratio to the output engine alone on the
//    same bytes, in the same run.
//  - Receiving turns while a program waits: the same, with a program whose
//    WAITW looks for a text that never comes; reported in MiB/s and as a
//    ratio to receiving turns without a program, measured in turn with it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/terminal_output.h"
#include "core/terminal_loop.h"
#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/keyboard/terminal_keyboard.h"
#include "host/lines/plain_line.h"
#include "host/uart/uart.h"
#include "host/video/cp932_table.h"
#include "host/video/headless_screen.h"
#include "rig_line.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/program_image.h"
#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt {
namespace {

constexpr std::size_t kPattern = std::size_t{64} * 1024;

// Text shaped like a busy session: lines of words, now and then a colour
// change, a cursor move and a Shift-JIS pair.
std::vector<std::uint8_t> MakeText() {
  std::vector<std::uint8_t> out;
  std::uint32_t state = 777;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  static const char* const kWords[] = {"port", "status", "9600", "bytes", "ok", "make", "ls"};
  while (out.size() < kPattern - 64) {
    std::string line;
    for (int w = 0; w < 8; ++w) {
      line += kWords[next() % 7];
      line += ' ';
    }
    if (next() % 4 == 0) line += "\x1b[32mgreen\x1b[0m ";
    if (next() % 8 == 0) line += "\x1b[5;10H";
    if (next() % 4 == 0) line += "\x93\xfa\x96\x7b";  // 日本
    line += "\r\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

// A line without a wire that always has more of the text to give and takes
// everything sent.
class EndlessLine final : public host::PlainLine {
 public:
  explicit EndlessLine(const std::vector<std::uint8_t>& text) : text_(text) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    if (!flowing) return 0;
    for (std::uint8_t& b : buffer) {
      b = text_[at_];
      at_ = at_ + 1 == text_.size() ? 0 : at_ + 1;
    }
    return buffer.size();
  }
  host::Nanos WakeAt() const override { return flowing ? 0 : host::kNoDeadline; }
  std::string Name() const override { return "endless"; }

  bool flowing = false;

 private:
  const std::vector<std::uint8_t>& text_;
  std::size_t at_ = 0;
};

struct NoBell final : host::Bell {
  void Ring() override {}
};

struct Pty {
  Pty() {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::abort();
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  int master = -1;
  int slave = -1;
};

struct Rig {
  explicit Rig(const std::vector<std::uint8_t>& text) : line(text) {
    machine.Attach(screen);
    machine.Attach(keyboard);
    OpenRigLine(sys);
  }

  host::RealClock clock;
  host::Machine machine{clock};
  host::Cp932Table table;
  host::CellGlyphs glyphs{table};
  host::VideoMemory video;
  host::HeadlessScreen screen{video, glyphs};
  NoBell bell;
  Pty pty;
  host::TerminalKeyboard keyboard{pty.slave, machine, table, bell};
  EndlessLine line;
  host::Uart uart{machine, line, host::UartModel::k16550A, 0x3F8, 4};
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
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A program that never ends and whose commands do nothing but move the
// program counter: "LABEL L" and "GOTO L", started at its first command.
void StartEndlessLoop(System& sys) {
  ScriptState& s = sys.script;
  ClearImage(s.image);
  const std::uint8_t label[] = "L";
  for (const char* keyword : {"LABEL", "GOTO"}) {
    const int number = FindKeyword(reinterpret_cast<const std::uint8_t*>(keyword),
                                   static_cast<int>(std::strlen(keyword)));
    if (AppendCommand(s.image, static_cast<std::uint8_t>(number), 0, label, 1) !=
        StoreResult::kStored) {
      std::abort();
    }
  }
  s.loader = LoaderFlags{};
  ResetInterpreter(sys);
  s.error = 0;
  sys.terminal.program_running = 1;
}

constexpr int kTurns = 20'000'000;

// The interpreter's step called alone on the same program.
double StepAloneNanos(System& sys) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTurns; ++i) RunStep(sys);
  return Seconds(start) * 1e9 / kTurns;
}

double ClockReadNanos() {
  constexpr int kReads = 5'000'000;
  timespec ts{};
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kReads; ++i) {
    clock_gettime(CLOCK_MONOTONIC, &ts);
    benchmark::DoNotOptimize(ts);
  }
  return Seconds(start) * 1e9 / kReads;
}

void BM_IdleTurn(benchmark::State& state) {
  const std::vector<std::uint8_t> text = MakeText();
  double best = 1e9, step_alone = 1e9, clock_read = 1e9;
  for (auto _ : state) {
    Rig rig(text);
    StartEndlessLoop(rig.sys);
    step_alone = std::min(step_alone, StepAloneNanos(rig.sys));
    clock_read = std::min(clock_read, ClockReadNanos());
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTurns; ++i) {
      if (TerminalTurn(rig.sys)) rig.machine.MarkProgress();
    }
    best = std::min(best, Seconds(start) * 1e9 / kTurns);
    if (rig.machine.idle_sleeps() != 0) state.SkipWithError("a busy turn slept");
    if (rig.sys.terminal.program_running != 1) state.SkipWithError("the loop ended");
  }
  state.counters["ns_per_turn"] = best;
  state.counters["turns_per_s"] = 1e9 / best;
  state.counters["step_alone_ns"] = step_alone;
  state.counters["clock_read_ns"] = clock_read;
  state.counters["overhead_ns"] = best - step_alone;
  state.counters["overhead_in_clock_reads"] = (best - step_alone) / clock_read;
}

// The output engine alone on the text, as many bytes as the turns take.
double OutputAloneRate(const std::vector<std::uint8_t>& text, std::size_t bytes) {
  Rig rig(text);
  auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < bytes; ++i) TerminalOutput(rig.sys, text[i % text.size()]);
  return static_cast<double>(bytes) / Seconds(start);
}

// Turns until the machine has delivered the given number of received
// bytes; each turn shows one character: a byte, or a Shift-JIS pair.
// Returns bytes per second; turns counts the turns taken.
double ReceiveRate(Rig& rig, std::size_t bytes, std::size_t& turns) {
  rig.line.flowing = true;
  const std::uint64_t start_delivered = rig.machine.interrupts_delivered();
  const auto start = std::chrono::steady_clock::now();
  turns = 0;
  while (rig.machine.interrupts_delivered() - start_delivered < bytes) {
    if (TerminalTurn(rig.sys)) {
      rig.machine.MarkProgress();
    } else {
      rig.machine.Idle();
    }
    ++turns;
  }
  return static_cast<double>(bytes) / Seconds(start);
}

constexpr std::size_t kReceivedBytes = std::size_t{32} << 20;

void BM_ReceiveTurn(benchmark::State& state) {
  const std::vector<std::uint8_t> text = MakeText();
  double best = 0, alone = 0;
  for (auto _ : state) {
    alone = std::max(alone, OutputAloneRate(text, kReceivedBytes));
    Rig rig(text);
    std::size_t turns = 0;
    best = std::max(best, ReceiveRate(rig, kReceivedBytes, turns));
    state.counters["turns_per_byte"] = static_cast<double>(turns) / kReceivedBytes;
  }
  state.counters["MiB/s"] = best / (1 << 20);
  state.counters["output_alone_MiB/s"] = alone / (1 << 20);
  state.counters["ratio"] = best / alone;
}

// A program that waits with WAITW, for longer than the measure takes, for
// a text the line never sends; started and run into its wait.
void StartWaitingProgram(System& sys) {
  ScriptState& s = sys.script;
  ClearImage(s.image);
  const char keyword[] = "WAITW";
  const std::uint8_t operand[] = "#255,KVT-WAIT-END";
  const int number = FindKeyword(reinterpret_cast<const std::uint8_t*>(keyword),
                                 static_cast<int>(std::strlen(keyword)));
  if (AppendCommand(s.image, static_cast<std::uint8_t>(number), 0, operand,
                    static_cast<int>(sizeof(operand) - 1)) != StoreResult::kStored) {
    std::abort();
  }
  s.loader = LoaderFlags{};
  ResetInterpreter(sys);
  s.error = 0;
  sys.terminal.program_running = 1;
  if (RunStep(sys) || s.current_command == 0) std::abort();
}

void BM_ReceiveTurnWhileWaiting(benchmark::State& state) {
  const std::vector<std::uint8_t> text = MakeText();
  double plain = 0, waiting = 0;
  for (auto _ : state) {
    std::size_t turns = 0;
    {
      Rig rig(text);
      plain = std::max(plain, ReceiveRate(rig, kReceivedBytes, turns));
    }
    Rig rig(text);
    StartWaitingProgram(rig.sys);
    waiting = std::max(waiting, ReceiveRate(rig, kReceivedBytes, turns));
    if (rig.sys.terminal.program_running != 1 || rig.sys.script.current_command == 0) {
      state.SkipWithError("the wait ended");
    }
  }
  state.counters["MiB/s"] = waiting / (1 << 20);
  state.counters["no_program_MiB/s"] = plain / (1 << 20);
  state.counters["ratio"] = waiting / plain;
}

BENCHMARK(BM_IdleTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReceiveTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReceiveTurnWhileWaiting)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kvt

BENCHMARK_MAIN();

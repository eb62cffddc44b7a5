// What the backlog store costs the display: a 20 MiB flood of terminal
// output taken through the UART, the interrupt handler, the receive ring and
// the receive path to the output engine, once as the system runs it (every
// byte stored in the backlog too) and once through the same path with the
// store left out. The two are measured in turn, rep by rep, in one run;
// the figure is the rate with the store over the rate without it. The goal
// is a ratio of at least 0.95. Also the whole terminal turn with the store,
// for the share the receive path has of a turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/received_data.h"
#include "core/system.h"
#include "core/terminal_loop.h"
#include "host/dos/posix_dos.h"
#include "host/lines/plain_line.h"
#include "host/uart/uart.h"
#include "serial/uart_driver.h"
#include "tools/backlog.h"

namespace kvt {
namespace {

constexpr std::size_t kFloodBytes = std::size_t{20} << 20;
constexpr int kReps = 7;

// A fixed stream shaped like what a busy host prints: coloured log lines,
// lines of tab-separated columns, Shift-JIS text with half-width kana, hex
// dumps, a progress bar redrawn over CR, a cursor saved, moved and put
// back, and now and then a cleared screen.
std::vector<std::uint8_t> MakeFlood() {
  std::vector<std::uint8_t> out;
  out.reserve(kFloodBytes + 256);
  std::uint32_t seed = 2001;
  const auto below = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 9) % n;
  };
  const auto put = [&out](const std::string& s) { out.insert(out.end(), s.begin(), s.end()); };
  static const char* const kLevels[] = {"\x1b[32mINFO\x1b[0m", "\x1b[33mWARN\x1b[0m",
                                        "\x1b[1;31mFAIL\x1b[0m", "\x1b[36mDEBUG\x1b[0m"};
  static const char* const kJapanese[] = {
      "\x93\xfa\x96\x7b\x8c\xea",  // 日本語
      "\x83\x65\x83\x58\x83\x67",  // テスト
      "\xb6\xc0\xb6\xc5",          // ｶﾀｶﾅ (half-width)
  };
  static const char kHex[] = "0123456789abcdef";
  for (std::uint32_t n = 0; out.size() < kFloodBytes; ++n) {
    switch (below(8)) {
      case 0:
      case 1:
      case 2:
        put("2026-12-25 07:" + std::to_string(10 + below(50)) + " " + kLevels[below(4)] +
            " worker " + std::to_string(below(64)) + " handled request " + std::to_string(n) +
            " in " + std::to_string(below(900)) + " ms\r\n");
        break;
      case 3:
        put("-rw-r--r--\t1\tuser\t" + std::to_string(below(99999)) + "\tDec 25\tfile" +
            std::to_string(n) + ".txt\r\n");
        break;
      case 4:
        for (int w = 0; w < 6; ++w) put(std::string(kJapanese[below(3)]) + " ");
        put("\r\n");
        break;
      case 5: {
        std::string line = std::to_string(n * 16) + ": ";
        for (int b = 0; b < 16; ++b) {
          line += kHex[below(16)];
          line += kHex[below(16)];
          line += ' ';
        }
        put(line + "\r\n");
        break;
      }
      case 6:
        for (int p = 0; p <= 100; p += 25) {
          put("\r[" + std::string(static_cast<std::size_t>(p / 5), '#') +
              std::string(static_cast<std::size_t>(20 - p / 5), ' ') + "] " + std::to_string(p) +
              "%");
        }
        put("\r\n");
        break;
      default:
        put(below(64) == 0 ? std::string("\x1b[2J\x1b[H")
                           : "\x1b[s\x1b[1;60H\x1b[7m " + std::to_string(n) + " \x1b[0m\x1b[u");
        break;
    }
  }
  out.resize(kFloodBytes);
  return out;
}

// A line without a wire that gives the flood over and over and takes
// everything sent.
class FloodLine final : public host::PlainLine {
 public:
  explicit FloodLine(const std::vector<std::uint8_t>& flood) : flood_(flood) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    for (std::uint8_t& b : buffer) {
      b = flood_[at_];
      at_ = at_ + 1 == flood_.size() ? 0 : at_ + 1;
    }
    return buffer.size();
  }
  host::Nanos WakeAt() const override { return 0; }
  std::string Name() const override { return "flood"; }

 private:
  const std::vector<std::uint8_t>& flood_;
  std::size_t at_ = 0;
};

// Nobody types.
class NoKeys final : public host::KeyboardBios {
 public:
  std::optional<std::uint16_t> PeekKey() override { return std::nullopt; }
  bool KeyWaiting() override { return false; }
  std::uint16_t ReadKey() override { return 0; }
};

struct Rig {
  explicit Rig(const std::vector<std::uint8_t>& flood) : line(flood) {
    sys.serial.line_settings.baud_index = 12;
    InstallUart(sys);
    ResetRings(sys);
    ResetFlowState(sys);
    ProgramUart(sys);
  }

  host::RealClock clock;
  host::Machine machine{clock};
  host::VideoMemory video;
  NoKeys keyboard;
  FloodLine line;
  host::Uart uart{machine, line, host::UartModel::k16550A, 0x3F8, 4};
  host::PosixDos dos{machine, {}, {}};
  System sys{Host{.clock = &clock,
                  .machine = &machine,
                  .dos = &dos,
                  .video = &video,
                  .keyboard = &keyboard,
                  .uart = &uart}};
};

// Runs receive steps until the machine has delivered the whole flood;
// returns bytes per second.
template <bool (*Step)(System&)>
double FloodRate(const std::vector<std::uint8_t>& flood) {
  Rig rig(flood);
  const std::uint64_t start_delivered = rig.machine.interrupts_delivered();
  const auto start = std::chrono::steady_clock::now();
  while (rig.machine.interrupts_delivered() - start_delivered < flood.size()) {
    if (Step(rig.sys)) {
      rig.machine.MarkProgress();
    } else {
      rig.machine.Idle();
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(rig.sys.backlog.store.data());
  return static_cast<double>(flood.size()) / seconds;
}

// The receive part of a terminal turn, as the loop makes it.
bool ReceiveWithStore(System& sys) {
  const bool received = DrainReceived(sys);
  KickTransmitter(sys);
  return received;
}
bool ReceiveWithoutStore(System& sys) {
  const bool received = DrainReceivedWithoutBacklog(sys);
  KickTransmitter(sys);
  return received;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The flood with and without the store, one right after the other in each
// rep, so both see the same load on the machine: the ratio of each pair,
// their median, and the best rate of each.
void BM_BacklogStoreCost(benchmark::State& state) {
  const std::vector<std::uint8_t> flood = MakeFlood();
  double with = 0, without = 0, turn = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    for (int rep = 0; rep < kReps; ++rep) {
      // Which goes first alternates, so neither is always the warmer one.
      double w = 0, wo = 0;
      if (rep % 2 == 0) {
        w = FloodRate<ReceiveWithStore>(flood);
        wo = FloodRate<ReceiveWithoutStore>(flood);
      } else {
        wo = FloodRate<ReceiveWithoutStore>(flood);
        w = FloodRate<ReceiveWithStore>(flood);
      }
      ratios.push_back(w / wo);
      with = std::max(with, w);
      without = std::max(without, wo);
      turn = std::max(turn, FloodRate<TerminalTurn>(flood));
    }
  }
  state.counters["with_store_MiB/s"] = with / (1 << 20);
  state.counters["without_store_MiB/s"] = without / (1 << 20);
  state.counters["ratio_of_best"] = with / without;
  state.counters["median_pair_ratio"] = Median(ratios);
  state.counters["worst_pair_ratio"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["turn_with_store_MiB/s"] = turn / (1 << 20);
}

// The store alone on the flood's bytes, TAB as its eight blanks as the
// receive path gives it: its own cost per byte.
void BM_StoreAlone(benchmark::State& state) {
  const std::vector<std::uint8_t> flood = MakeFlood();
  Rig rig(flood);
  for (auto _ : state) {
    for (const std::uint8_t b : flood) {
      if (b == '\t') {
        for (int i = 0; i < 8; ++i) BacklogStore(rig.sys, ' ');
      } else {
        BacklogStore(rig.sys, b);
      }
    }
    benchmark::DoNotOptimize(rig.sys.backlog.store.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * flood.size()));
}

BENCHMARK(BM_BacklogStoreCost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_StoreAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
}  // namespace kvt

BENCHMARK_MAIN();

// What the backlog store costs the display: the 20 MiB flood of
// flood_rig.h taken through the UART, the interrupt handler, the receive
// ring and the receive path to the output engine, once as the system runs
// it (every byte stored in the backlog too) and once through the same path
// with the store left out. The two are measured in turn, rep by rep, in
// one run; the figure is the rate with the store over the rate without it.
// The goal is a ratio of at least 0.95. Also the whole terminal turn with
// the store, for the share the receive path has of a turn, and the store
// alone on the flood's bytes. KVT_FLOOD_STREAM may name the stream file
// of the display baseline (bench/script-wait's flood, which has TABs).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/received_data.h"
#include "core/terminal_loop.h"
#include "flood_rig.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "tools/backlog.h"

namespace kvt {
namespace {

using bench::FloodRig;
using bench::MakeFlood;

// The receive part of a terminal turn, as the loop makes it, with the
// store and without it.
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

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One way through the flood, taken a slice of turns at a time. Every way
// sees the same bytes in the same turns, so slice i of one is slice i of
// another.
struct Way {
  Way(const std::vector<std::uint8_t>& flood, bool (*step)(System&)) : rig(flood), step(step) {}
  // Runs a slice; returns its processor seconds, or a negative number when
  // the flood had ended.
  double Slice(int turns) {
    if (rig.line.done() && !ready) return -1;
    const double start = ThreadSeconds();
    for (int i = 0; i < turns; ++i) {
      ready = step(rig.sys);
      if (ready) {
        rig.machine.MarkProgress();
      } else if (rig.line.done()) {
        break;
      } else {
        rig.machine.Idle();
      }
    }
    return ThreadSeconds() - start;
  }
  FloodRig rig;
  bool (*step)(System&);
  bool ready = true;
  double seconds = 0;
};

constexpr int kSliceTurns = 500'000;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The ways through the flood in turn, a slice each, so that each slice
// of bytes is measured in every way under the same load on the machine;
// timed in the thread's processor time, which leaves out the time other
// programs had the core. Reported: the rate of each way over the whole
// flood, their ratio, and the median of the slices' ratios.
void BM_BacklogStoreCost(benchmark::State& state) {
  const std::vector<std::uint8_t> flood = MakeFlood();
  std::vector<double> ratios;
  double seconds[3] = {};
  for (auto _ : state) {
    Way ways[] = {{flood, ReceiveWithStore}, {flood, ReceiveWithoutStore}, {flood, TerminalTurn}};
    for (int slice = 0;; ++slice) {
      double took[3] = {};
      // Which goes first turns round, so none is always the warmer one.
      for (int k = 0; k < 3; ++k) {
        const int w = (slice + k) % 3;
        took[w] = ways[w].Slice(kSliceTurns);
      }
      if (took[0] < 0 || took[1] < 0 || took[2] < 0) break;
      for (int w = 0; w < 3; ++w) ways[w].seconds += took[w];
      if (took[0] > 0 && took[1] > 0) ratios.push_back(took[1] / took[0]);
    }
    for (int w = 0; w < 3; ++w) seconds[w] += ways[w].seconds;
    benchmark::DoNotOptimize(ways[0].rig.sys.backlog.store.data());
  }
  const double bytes = static_cast<double>(flood.size()) * static_cast<double>(state.iterations());
  const double with = bytes / seconds[0];
  const double without = bytes / seconds[1];
  const double turn = bytes / seconds[2];
  state.counters["with_store_MiB/s"] = with / (1 << 20);
  state.counters["without_store_MiB/s"] = without / (1 << 20);
  state.counters["ratio"] = with / without;
  state.counters["median_slice_ratio"] = Median(ratios);
  state.counters["slices"] = static_cast<double>(ratios.size());
  state.counters["turn_with_store_MiB/s"] = turn / (1 << 20);
}

// The store alone on the flood's bytes, TAB as its eight blanks as the
// receive path gives it: its own cost per byte.
void BM_StoreAlone(benchmark::State& state) {
  const std::vector<std::uint8_t> flood = MakeFlood();
  FloodRig rig(flood);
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

BENCHMARK(BM_BacklogStoreCost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StoreAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
}  // namespace kvt

BENCHMARK_MAIN();

// Throughput of the terminal output engine into video memory, on a stream
// shaped like a busy terminal session: text lines, colour changes, cursor
// addressing and erasing, and about one tenth Shift-JIS text. The baseline
// copies the same bytes into a screen of cells without interpreting them;
// the engine's speed is also reported as a fraction of it.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "console/terminal_output.h"
#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "system/system.h"

namespace {

constexpr std::size_t kStreamBytes = 20u << 20;

// A small deterministic generator, so every run measures the same bytes.
struct Lcg {
  std::uint32_t state = 12345;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

void AppendKanji(std::vector<std::uint8_t>& out, Lcg& rng) {
  // Lead bytes of the JIS level 1 and 2 kanji rows, trails over the whole
  // trail range.
  const int lead = 0x88 + rng.Below(0x9F - 0x88 + 1);
  int trail = 0x40 + rng.Below(0xFC - 0x40);
  if (trail == 0x7F) trail = 0x80;
  out.push_back(static_cast<std::uint8_t>(lead));
  out.push_back(static_cast<std::uint8_t>(trail));
}

void AppendText(std::vector<std::uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

struct GeneratedStream {
  std::vector<std::uint8_t> bytes;
  std::size_t kanji_bytes = 0;
};

GeneratedStream MakeStream() {
  GeneratedStream stream;
  std::vector<std::uint8_t>& out = stream.bytes;
  out.reserve(kStreamBytes + 256);
  Lcg rng;
  static const char* const kWords[] = {"the",    "quick", "brown", "fox",  "jumps", "over",
                                       "lazy",   "dog",   "file",  "sent", "bytes", "ok",
                                       "status", "port",  "9600",  "ls",   "-la",   "make"};
  while (out.size() < kStreamBytes) {
    const int kind = rng.Below(100);
    if (kind < 8) {
      // Cursor addressing, then erase to the end of the line.
      AppendText(out, "\x1b[" + std::to_string(1 + rng.Below(24)) + ";" +
                          std::to_string(1 + rng.Below(80)) + "H\x1b[K");
    } else if (kind < 10) {
      AppendText(out, "\x1b[" + std::to_string(1 + rng.Below(5)) + "A");
    }
    int column = 0;
    const int length = 30 + rng.Below(50);
    while (column < length) {
      const int what = rng.Below(100);
      if (what < 5) {
        AppendText(out, "\x1b[" + std::to_string(30 + rng.Below(8)) + "m");
      } else if (what < 7) {
        AppendText(out, "\x1b[0m");
      } else if (what < 17) {
        // A run of Shift-JIS text.
        for (int k = 0; k < 3; ++k) AppendKanji(out, rng);
        stream.kanji_bytes += 6;
        column += 6;
      } else {
        AppendText(out, kWords[rng.Below(sizeof kWords / sizeof kWords[0])]);
        out.push_back(' ');
        column += 5;
      }
    }
    AppendText(out, rng.Below(10) == 0 ? "\t.\r\n" : "\r\n");
  }
  out.resize(kStreamBytes);
  return stream;
}

const GeneratedStream& Generated() {
  static const GeneratedStream stream = MakeStream();
  return stream;
}

const std::vector<std::uint8_t>& Stream() {
  return Generated().bytes;
}

// The baseline: every byte into the next cell, nothing interpreted.
void CopyIntoCells(const std::vector<std::uint8_t>& stream,
                   std::array<kvt::host::Cell, 80 * 25>& cells) {
  std::size_t position = 0;
  for (std::uint8_t byte : stream) {
    cells[position] = kvt::host::Cell{byte, 0x07};
    if (++position == cells.size()) position = 0;
  }
  benchmark::DoNotOptimize(cells.data());
  benchmark::ClobberMemory();
}

double BaselineBytesPerSecond() {
  static const double rate = [] {
    std::array<kvt::host::Cell, 80 * 25> cells{};
    double best = 0;
    for (int i = 0; i < 5; ++i) {
      const auto start = std::chrono::steady_clock::now();
      CopyIntoCells(Stream(), cells);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      best = std::max(best, static_cast<double>(Stream().size()) / took.count());
    }
    return best;
  }();
  return rate;
}

void BM_CopyIntoCellsBaseline(benchmark::State& state) {
  const std::vector<std::uint8_t>& stream = Stream();
  std::array<kvt::host::Cell, 80 * 25> cells{};
  for (auto _ : state) CopyIntoCells(stream, cells);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_CopyIntoCellsBaseline)->Unit(benchmark::kMillisecond);

void BM_TerminalOutput(benchmark::State& state) {
  const std::vector<std::uint8_t>& stream = Stream();
  const double baseline = BaselineBytesPerSecond();
  kvt::host::RealClock clock;
  kvt::host::Machine machine(clock);
  kvt::host::VideoMemory video;
  kvt::host::PosixDos dos(machine, {}, {});
  kvt::host::AbsentParts absent;
  kvt::System sys(kvt::Host{.clock = clock,
                            .machine = machine,
                            .dos = dos,
                            .video = video,
                            .keyboard = absent.keyboard,
                            .status = absent.status,
                            .charset = absent.charset,
                            .port_opener = absent.port_opener});
  sys.console.active_window = sys.console.terminal_window;
  for (auto _ : state) {
    for (std::uint8_t byte : stream) kvt::TerminalOutput(sys, byte);
    benchmark::DoNotOptimize(video.generation());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  state.counters["MiB/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * stream.size()) / (1 << 20),
                         benchmark::Counter::kIsRate);
  state.counters["shift_jis_share"] =
      static_cast<double>(Generated().kanji_bytes) / static_cast<double>(stream.size());
  state.counters["vs_baseline"] =
      benchmark::Counter(static_cast<double>(state.iterations() * stream.size()) / baseline,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TerminalOutput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// What a frame costs the terminal renderer: every row changed (a scroll of
// mixed ASCII, Shift-JIS and colours), and one row changed (typing).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "host/clock/clock.h"
#include "host/video/cell_glyphs.h"
#include "host/video/cp932_table.h"
#include "host/video/headless_screen.h"
#include "host/video/terminal_renderer.h"

namespace {

using namespace kvt::host;

// Times drawing without a real terminal: cells go into video memory, and Flush writes to a sink
// that only adds up byte counts, so no device's speed enters the figures. The dump benchmark reads
// the same kind of screen with no renderer. Each benchmark has its own video memory; the glyph
// tables are shared.
struct NullTerminal : TerminalIo {
  std::uint64_t bytes = 0;
  TerminalStrings s;
  void Write(const char*, std::size_t n) override { bytes += n; }
  TerminalSize Size() override { return {25, 80}; }
  const TerminalStrings& strings() const override { return s; }
  void Suspend() override {}
  void Resume() override {}
};

// Built once, on the first call; table stands first because glyphs is built from it.
const CellGlyphs& Glyphs() {
  static const Cp932Table table;
  static const CellGlyphs glyphs(table);
  return glyphs;
}

// A row of text with a kanji run and colour changes, shifted by n.
void FillRow(VideoMemory& video, int row, int n) {
  for (int c = 0; c < VideoMemory::kColumns; ++c) {
    int k = (c + n) % 40;
    std::uint8_t attr = static_cast<std::uint8_t>(0x07 + (k / 10));
    // Even k gives lead byte 0x8A, odd k trail byte 0xBF: four kanji in a run. With n = 21 the row
    // opens on a trail byte.
    if (k >= 20 && k < 28) {
      video.Put(row, c, Cell{static_cast<std::uint8_t>(k % 2 == 0 ? 0x8A : 0xBF), attr});
    } else {
      video.Put(row, c, Cell{static_cast<std::uint8_t>('a' + k % 26), attr});
    }
  }
}

void BM_FullScreenFrame(benchmark::State& state) {
  RealClock clock;
  VideoMemory video;
  NullTerminal terminal;
  TerminalRenderer renderer(video, Glyphs(), terminal, clock);
  int n = 0;
  for (auto _ : state) {
    ++n;
    // Row r of the next frame equals row r + 1 of this one, as in a scroll by one line.
    for (int r = 0; r < VideoMemory::kRows; ++r) FillRow(video, r, n + r);
    renderer.Flush();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(terminal.bytes) / static_cast<double>(n));
}
BENCHMARK(BM_FullScreenFrame);

void BM_OneRowFrame(benchmark::State& state) {
  RealClock clock;
  VideoMemory video;
  NullTerminal terminal;
  TerminalRenderer renderer(video, Glyphs(), terminal, clock);
  // Keeps the first draw out of the timed loop.
  renderer.Flush();
  int n = 0;
  for (auto _ : state) {
    ++n;
    // A column comes round with a new letter, since 80 % 26 is 2: column 1 gets 'b' at n = 1, 'd'
    // at n = 81.
    video.Put(23, n % 80, Cell{static_cast<std::uint8_t>('a' + n % 26), 0x07});
    renderer.Flush();
  }
}
BENCHMARK(BM_OneRowFrame);

void BM_DumpScreen(benchmark::State& state) {
  VideoMemory video;
  for (int r = 0; r < VideoMemory::kRows; ++r) FillRow(video, r, r);
  for (auto _ : state) benchmark::DoNotOptimize(DumpScreen(video, Glyphs()));
}
BENCHMARK(BM_DumpScreen);

}  // namespace

BENCHMARK_MAIN();

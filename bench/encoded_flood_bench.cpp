// What decoding a line in UTF-8 costs the display: the 20 MiB flood of
// flood_rig.h (Shift-JIS kanji and half-width katakana among coloured log
// lines, hex dumps and progress bars) taken through the UART, the
// interrupt handler, the receive ring and the terminal loop to the output
// engine, once as it is on a Shift-JIS line and once as the same text in
// UTF-8 on a line with --encoding utf-8 (20 MiB of it, the stream cut where
// a character ends). The two are measured in turn, in one run; the figure
// is the UTF-8 line's rate in bytes per second over the Shift-JIS line's.
// The goal is at least 0.8. Both end on the same screen and the same
// backlog, or the run fails: nothing was lost on the way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "flood_rig.h"
#include "host/video/cp932_table.h"
#include "host/video/headless_screen.h"
#include "host/video/line_charset.h"
#include "system/system.h"

namespace kvt {
namespace {

using bench::FloodRig;
using bench::kFloodBytes;
using bench::MakeFlood;

void PutUtf8(char32_t c, std::vector<std::uint8_t>& out) {
  if (c < 0x80) {
    out.push_back(static_cast<std::uint8_t>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  }
}

struct Streams {
  std::vector<std::uint8_t> shift_jis;
  std::vector<std::uint8_t> utf8;
};

// The flood, and its text in UTF-8, both cut at the same character so
// that the UTF-8 one is no more than 20 MiB.
Streams MakeStreams(const host::Cp932Table& table) {
  const std::vector<std::uint8_t> flood = MakeFlood();
  Streams s;
  s.utf8.reserve(kFloodBytes + 4);
  std::size_t i = 0;
  while (i < flood.size()) {
    const std::uint8_t b = flood[i];
    std::size_t taken = 1;
    const std::size_t before = s.utf8.size();
    if (host::Cp932Table::IsLead(b) && i + 1 < flood.size()) {
      const char32_t c = table.PairToUnicode(b, flood[i + 1]);
      if (c != 0) {
        PutUtf8(c, s.utf8);
        taken = 2;
      } else {
        s.utf8.push_back(b);
      }
    } else if (b >= 0xA1 && b <= 0xDF) {
      PutUtf8(0xFF61 + (b - 0xA1), s.utf8);
    } else {
      s.utf8.push_back(b);
    }
    if (s.utf8.size() > kFloodBytes) {
      s.utf8.resize(before);
      break;
    }
    i += taken;
  }
  s.shift_jis.assign(flood.begin(), flood.begin() + static_cast<std::ptrdiff_t>(i));
  return s;
}

void BM_Utf8FloodAgainstShiftJis(benchmark::State& state) {
  const host::Cp932Table table;
  const host::LineCharset charset(table, true, false);
  const Streams streams = MakeStreams(table);
  double sjis_seconds = 0;
  double utf8_seconds = 0;
  int round = 0;
  for (auto _ : state) {
    FloodRig sjis(streams.shift_jis);
    FloodRig utf8(streams.utf8, charset);
    utf8.sys.line_coding.Choose(LineEncoding::kUtf8, &charset);
    // Which goes first alternates, so neither always has the warm caches.
    for (int k = 0; k < 2; ++k) {
      if ((k == 0) == (round % 2 == 0)) {
        sjis_seconds += static_cast<double>(streams.shift_jis.size()) /
                        bench::Flood(sjis, streams.shift_jis.size());
      } else {
        utf8_seconds +=
            static_cast<double>(streams.utf8.size()) / bench::Flood(utf8, streams.utf8.size());
      }
    }
    ++round;
    if (host::DumpScreen(sjis.video, sjis.glyphs) != host::DumpScreen(utf8.video, utf8.glyphs) ||
        sjis.sys.backlog.store != utf8.sys.backlog.store) {
      state.SkipWithError("the UTF-8 line ended on another screen or backlog");
      return;
    }
  }
  const double rounds = static_cast<double>(round);
  const double sjis_rate = static_cast<double>(streams.shift_jis.size()) * rounds / sjis_seconds;
  const double utf8_rate = static_cast<double>(streams.utf8.size()) * rounds / utf8_seconds;
  state.counters["shift_jis_MiB/s"] = sjis_rate / (1 << 20);
  state.counters["utf8_MiB/s"] = utf8_rate / (1 << 20);
  state.counters["ratio"] = utf8_rate / sjis_rate;
  // The same text in both: the ratio of the characters shown per second.
  state.counters["text_ratio"] = sjis_seconds / utf8_seconds;
  state.counters["utf8_MiB"] = static_cast<double>(streams.utf8.size()) / (1 << 20);
}

BENCHMARK(BM_Utf8FloodAgainstShiftJis)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kvt

BENCHMARK_MAIN();

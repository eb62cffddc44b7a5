// The display flood of the in-process benchmarks: 20 MiB of typical
// terminal output (coloured log lines, cursor saves and moves, erased
// lines, CR progress bars, hex dumps, Shift-JIS text with half-width
// katakana and a rare screen clear, from a fixed seed; or a stream file of
// the display baseline named in KVT_FLOOD_STREAM) received through the
// UART, the interrupt handler and the receive ring on a line without a
// wire, to the output engine and a headless screen.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/terminal_loop.h"
#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/lines/plain_line.h"
#include "host/uart/uart.h"
#include "host/video/cp932_table.h"
#include "host/video/headless_screen.h"
#include "rig_line.h"
#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt::bench {

inline constexpr std::size_t kFloodBytes = std::size_t{20} << 20;

inline std::vector<std::uint8_t> MakeFlood() {
  if (const char* path = std::getenv("KVT_FLOOD_STREAM")) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::uint8_t> out;
  out.reserve(kFloodBytes + 256);
  std::uint32_t state = 20261224;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  auto put = [&](const std::string& s) { out.insert(out.end(), s.begin(), s.end()); };
  static const char* const kLevels[] = {"\x1b[32mINFO\x1b[0m", "\x1b[33mWARN\x1b[0m",
                                        "\x1b[31mERROR\x1b[0m", "\x1b[36mDEBUG\x1b[0m"};
  static const char* const kWords[] = {"link", "up", "eth0", "rx", "tx", "bytes", "ok", "retry"};
  char buffer[64];
  while (out.size() < kFloodBytes) {
    switch (next() % 10) {
      case 0: {  // a progress bar redrawn in place
        for (int p = 0; p <= 100; p += 20) {
          std::snprintf(buffer, sizeof buffer, "\rloading %3d%% [%-10.*s]", p, p / 10,
                        "##########");
          put(buffer);
        }
        put("\r\n");
        break;
      }
      case 1: {  // a hex dump line
        std::snprintf(buffer, sizeof buffer, "%08x: ", static_cast<unsigned>(out.size()));
        put(buffer);
        for (int i = 0; i < 16; ++i) {
          std::snprintf(buffer, sizeof buffer, "%02x ", next() & 0xFF);
          put(buffer);
        }
        put("\r\n");
        break;
      }
      case 2:  // a status line at the top, the cursor saved around it
        put("\x1b[s\x1b[1;1H\x1b[7m status \x1b[0m\x1b[K\x1b[u");
        break;
      case 3:  // Shift-JIS: 日本語 and half-width katakana
        put("\x93\xfa\x96\x7b\x8c\xea \xb6\xc0\xb6\xc5\r\n");
        break;
      case 4:
        if (next() % 64 == 0) put("\x1b[2J\x1b[H");
        break;
      default: {
        std::snprintf(buffer, sizeof buffer, "[%6u] ", static_cast<unsigned>(next() % 1000000));
        put(buffer);
        put(kLevels[next() % 4]);
        for (int w = 0; w < 7; ++w) {
          put(" ");
          put(kWords[next() % 8]);
        }
        put("\r\n");
      }
    }
  }
  out.resize(kFloodBytes);
  return out;
}

// A line without a wire that hands over the stream once, as fast as it
// is read.
class FloodLine final : public host::PlainLine {
 public:
  explicit FloodLine(const std::vector<std::uint8_t>& stream) : stream_(stream) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    const std::size_t n = std::min(buffer.size(), stream_.size() - at_);
    std::copy_n(stream_.begin() + static_cast<std::ptrdiff_t>(at_), n, buffer.begin());
    at_ += n;
    return n;
  }
  host::Nanos WakeAt() const override { return done() ? host::kNoDeadline : 0; }
  std::string Name() const override { return "flood"; }

  bool done() const { return at_ == stream_.size(); }

 private:
  const std::vector<std::uint8_t>& stream_;
  std::size_t at_ = 0;
};

class NoKeys final : public host::KeyboardBios {
 public:
  std::optional<std::uint16_t> PeekKey() override { return std::nullopt; }
  bool KeyWaiting() override { return false; }
  std::uint16_t ReadKey() override { return 0; }
};

struct FloodRig {
  explicit FloodRig(const std::vector<std::uint8_t>& stream) : FloodRig(stream, shift_jis) {}
  // A flood of text in an encoding of the line's own, decoded with charset.
  FloodRig(const std::vector<std::uint8_t>& stream, const host::LineCharset& charset)
      : line(stream),
        sys(Host{.clock = clock,
                 .machine = machine,
                 .dos = dos,
                 .video = video,
                 .keyboard = keyboard,
                 .status = status,
                 .charset = charset,
                 .port_opener = port_opener,
                 .uart = &uart}) {
    machine.Attach(screen);
    OpenRigLine(sys);
  }

  host::RealClock clock;
  host::Machine machine{clock};
  host::Cp932Table table;
  host::CellGlyphs glyphs{table};
  host::VideoMemory video;
  host::HeadlessScreen screen{video, glyphs};
  NoKeys keyboard;
  FloodLine line;
  host::Uart uart{machine, line, host::UartModel::k16550A, 0x3F8, 4};
  host::GivenUartOpener port_opener{uart};
  host::PosixDos dos{machine, {}, {}};
  host::NoStatusDisplay status;
  host::ShiftJisCharset shift_jis;
  System sys;
};

// Runs the terminal loop until the whole stream has been shown. Returns
// the rate in bytes per second.
// turn is the terminal loop's turn, or a benchmark's part of it.
inline double Flood(FloodRig& rig, std::size_t bytes, bool (*turn)(System&) = TerminalTurn) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (turn(rig.sys)) {
      rig.machine.MarkProgress();
    } else if (rig.line.done()) {
      break;
    } else {
      rig.machine.Idle();
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(bytes) / seconds;
}

}  // namespace kvt::bench

// How long the program loader takes over real files: a typical program, and
// 10 MiB files that it must refuse (commands beyond the line table, a line
// without end) or read to their end (notes only). The refusals stop at the
// first limit, so they cost about as much as the typical program.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "platform/file_slots.h"
#include "script/program_loader.h"
#include "system/system.h"

namespace {

class NoKeys final : public kvt::host::KeyboardBios {
 public:
  std::optional<std::uint16_t> PeekKey() override { return std::nullopt; }
  std::uint16_t ReadKey() override { return 0; }
};

std::string Fill(const std::string& unit, std::size_t size) {
  std::string out;
  out.reserve(size + unit.size());
  while (out.size() < size) out += unit;
  return out;
}

std::string TypicalProgram() {
  std::string p = "WMEM \"ANSWER\"\r\nMEM \"TRIES\"\r\n";
  for (int i = 0; i < 40; ++i) {
    p += "LABEL \"L" + std::to_string(i) + "\"\r\n";
    p += "SEND \"AT#13_\"\r\nIFW \"OK\"\r\nGOTO \"L" + std::to_string(i + 1) + "\"\r\n";
    p += "ADDM \"TRIES,#1\"\r\nDISP \"try #H41_#13_#10_\"\r\n";
  }
  return p + "LABEL \"L40\"\r\nEND \"1\"\r\n";
}

// Loads the file quietly from a fresh system each time, as RUN with "E"
// would, so no pause or key wait is measured.
void LoadFile(benchmark::State& state, const std::string& contents, bool expect_running) {
  char pattern[] = "/tmp/kvt-prg-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string path = std::string(made) + "/B.PRG";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(contents.data(), 1, contents.size(), out);
  std::fclose(out);

  kvt::host::FakeClock clock;
  kvt::host::Machine machine(clock);
  kvt::host::PosixDos dos(machine, {}, {});
  kvt::host::VideoMemory video;
  NoKeys keyboard;
  kvt::host::AbsentParts absent;
  kvt::System sys(kvt::Host{.clock = clock,
                            .machine = machine,
                            .dos = dos,
                            .video = video,
                            .keyboard = keyboard,
                            .status = absent.status,
                            .charset = absent.charset,
                            .port_opener = absent.port_opener});
  sys.console.active_window = sys.console.terminal_window;
  kvt::CurrentFileName& name = sys.platform.current_file_name;
  name.name.fill(0);
  std::memcpy(name.name.data(), path.data(), path.size());

  for (auto _ : state) {
    if (kvt::FileOpen(sys, kvt::kSlotLoader, name.name.data(), 0) != 0) {
      state.SkipWithError("cannot open the file");
      break;
    }
    sys.script.loader.quiet = 1;
    sys.script.loader.skip_check = 1;
    kvt::LoadProgram(sys);
    if ((sys.terminal.program_running == 1) != expect_running) {
      state.SkipWithError("unexpected outcome of the load");
      break;
    }
  }
  // A refusal reads only up to the limit it meets, not the whole file.
  if (expect_running) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(contents.size()));
  }
  unlink(path.c_str());
  rmdir(made);
}

constexpr std::size_t kTenMiB = 10u << 20;

void BM_LoadTypicalProgram(benchmark::State& state) {
  LoadFile(state, TypicalProgram(), true);
}
BENCHMARK(BM_LoadTypicalProgram);

void BM_RefuseTenMiBOfCommands(benchmark::State& state) {
  LoadFile(state, Fill("SEND \"x\"\r\n", kTenMiB), false);
}
BENCHMARK(BM_RefuseTenMiBOfCommands);

void BM_RefuseTenMiBWithoutLineEnd(benchmark::State& state) {
  LoadFile(state, Fill("a", kTenMiB), false);
}
BENCHMARK(BM_RefuseTenMiBWithoutLineEnd);

void BM_ReadTenMiBOfNotes(benchmark::State& state) {
  LoadFile(state, Fill("; a note\r\n", kTenMiB) + "BZ\r\nEND \"0\"\r\n", true);
}
BENCHMARK(BM_ReadTenMiBOfNotes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

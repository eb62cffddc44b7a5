// Cost of one register command with its operand readers, as the
// interpreter calls it on every turn of a compute loop: ADDM and SETM on
// an M register declared behind a program of 40 other declarations, with
// the declaration look-ups remembered as a running program has them, and
// with them dropped before every call, which is what a search of the
// whole line table on each use costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "script/command_dispatch.h"
#include "script/operands.h"
#include "script/program_image.h"
#include "system/system.h"

namespace {

constexpr int kOtherDeclarations = 40;

struct Program {
  kvt::host::RealClock clock;
  kvt::host::Machine machine{clock};
  kvt::host::VideoMemory video;
  kvt::host::PosixDos dos{machine, {}, {}};
  kvt::host::AbsentParts absent;
  kvt::System sys{kvt::Host{.clock = clock,
                            .machine = machine,
                            .dos = dos,
                            .video = video,
                            .keyboard = absent.keyboard,
                            .status = absent.status,
                            .charset = absent.charset,
                            .port_opener = absent.port_opener}};
  int command = 0;

  Program(std::uint8_t number, const std::string& operand) {
    kvt::ProgramImage& image = sys.script.image;
    for (int i = 0; i < kOtherDeclarations; ++i) {
      const std::string label = "L" + std::to_string(i);
      kvt::AppendCommand(image, kvt::kCmdLabel, 0,
                         reinterpret_cast<const std::uint8_t*>(label.data()),
                         static_cast<int>(label.size()));
    }
    for (int i = 1; i <= kvt::kRegisterCount; ++i) {
      const std::string name = i == kvt::kRegisterCount ? "I" : "M" + std::to_string(i);
      kvt::AppendCommand(image, kvt::kCmdMem, static_cast<std::uint8_t>(i),
                         reinterpret_cast<const std::uint8_t*>(name.data()),
                         static_cast<int>(name.size()));
    }
    command = image.count;
    kvt::AppendCommand(image, number, 0, reinterpret_cast<const std::uint8_t*>(operand.data()),
                       static_cast<int>(operand.size()));
  }

  void Fetch() {
    kvt::ScriptState& s = sys.script;
    s.program_counter = static_cast<std::uint16_t>(command);
    s.parse_position = s.image.line_table[command];
    s.current_command = s.image.buffer[s.parse_position];
  }
};

void RunHandler(benchmark::State& state, std::uint8_t number, const char* operand,
                bool remembered) {
  Program p(number, operand);
  for (auto _ : state) {
    if (!remembered) kvt::ForgetDeclarations(p.sys);
    p.Fetch();
    kvt::DispatchCommand(p.sys, number);
    benchmark::DoNotOptimize(p.sys.script.registers.m[kvt::kRegisterCount - 1]);
  }
  if (p.sys.script.error != 0) state.SkipWithError("the command failed");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_AddmRemembered(benchmark::State& state) {
  RunHandler(state, kvt::kCmdAddm, "I,#1", true);
}
BENCHMARK(BM_AddmRemembered);

void BM_AddmSearched(benchmark::State& state) {
  RunHandler(state, kvt::kCmdAddm, "I,#1", false);
}
BENCHMARK(BM_AddmSearched);

void BM_SetmFromRegisterRemembered(benchmark::State& state) {
  RunHandler(state, kvt::kCmdSetm, "I,M47", true);
}
BENCHMARK(BM_SetmFromRegisterRemembered);

}  // namespace

BENCHMARK_MAIN();

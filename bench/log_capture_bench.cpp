// The cost of a log file on a flood: 20 MiB of typical terminal output
// received through the UART, the interrupt handler, the receive ring and
// the terminal loop to the output engine, once with no log and once with
// the log file open, in the same run. Reported in MiB/s for each and as
// the share of the rate the log costs; the run fails when the log file is
// not the stream byte for byte.
//
// The stream is the flood of flood_rig.h.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "flood_rig.h"
#include "transfer/log_capture.h"

namespace kvt {
namespace {

using bench::Flood;
using bench::FloodRig;
using bench::MakeFlood;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void BM_FloodWithLog(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = MakeFlood();
  const std::string expected(stream.begin(), stream.end());
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("kvt-log-bench-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(dir);
  const std::string log_path = dir + "/FLOOD.LOG";
  double without = 0, with = 0;
  for (auto _ : state) {
    {
      FloodRig rig(stream);
      without = std::max(without, Flood(rig, stream.size()));
    }
    {
      std::filesystem::remove(log_path);
      FloodRig rig(stream);
      if (OpenCapture(rig.sys, CaptureFile::kLog,
                      reinterpret_cast<const std::uint8_t*>(log_path.c_str()),
                      CaptureOpen::kTruncate) != 0) {
        state.SkipWithError("the log file cannot be made");
        break;
      }
      with = std::max(with, Flood(rig, stream.size()));
      CloseCapture(rig.sys, CaptureFile::kLog);
      if (ReadFile(log_path) != expected) {
        state.SkipWithError("the log file is not the stream");
        break;
      }
    }
  }
  std::filesystem::remove_all(dir);
  state.counters["no_log_MiB/s"] = without / (1 << 20);
  state.counters["log_MiB/s"] = with / (1 << 20);
  state.counters["ratio"] = with / without;
  state.counters["log_cost_%"] = 100.0 * (1.0 - with / without);
  if (with < 0.9 * without) state.SkipWithError("the log costs more than 10% of the rate");
}

BENCHMARK(BM_FloodWithLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace kvt

BENCHMARK_MAIN();

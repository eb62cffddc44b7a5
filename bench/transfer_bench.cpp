// Binary transfers of kvt against lrzsz, measured in the same run: for
// XMODEM-1K, YMODEM and YMODEM-G, the two peers joined by line_relay, once
// unpaced (a 10 MiB file) and once paced like a 115200-baud UART (11,520
// bytes/s each way, a 100 KiB file). Each protocol reports three rows:
//   baseline      lrzsz to lrzsz (YMODEM-G: sb to a small receiver of the
//                 benchmark's own, since lrzsz's receivers cannot ask for G)
//   kvt-receives  lrzsz's sender to kvt running a program with BINDN, CLOSE
//   kvt-sends     kvt running a program with BINUP, CLOSE to lrzsz's
//                 receiver (YMODEM-G: the benchmark's receiver)
// with seconds from the receiver's start to the end of both sides
// ("seconds"), the same from the sender's first byte on the line, leaving
// out the peers' start-up ("data_seconds"), and from that byte to the last
// growth of the received file, leaving out the end of the batch as well
// ("file_seconds"); the ratios to the baseline, the longest stall of the received
// file, and on the paced line the efficiency (bytes / 11520) / seconds.
// Flags of its own, before Google Benchmark's: --kvt=PATH, --relay=PATH
// (default: beside this program), --fast_reps=N (3), --paced_reps=N (1).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "transfer_run.h"
#include "ymodem_g_receiver.h"

namespace kvt::bench {
namespace {

namespace fs = std::filesystem;

constexpr double kUartRate = 11520;

struct Config {
  std::string kvt, relay;
  int fast_reps = 3, paced_reps = 1;
  std::string work;
};

struct Protocol {
  const char* key;
  int number;  // kvt's protocol number for BINDN and BINUP
  std::vector<std::string> lrzsz_send;
  std::vector<std::string> lrzsz_receive;  // empty: the benchmark's G receiver
};

const std::vector<Protocol>& Protocols() {
  static const std::vector<Protocol> kAll = {
      {"xmodem-1k", 3, {"sx", "-q", "-k"}, {"rx", "-q", "-c"}},
      {"ymodem", 4, {"sb", "-q", "-k"}, {"rb", "-q"}},
      {"ymodem-g", 5, {"sb", "-q", "-k"}, {}},
  };
  return kAll;
}

// A program on the serial device at path as its standard input and output.
std::function<int()> OnLine(const std::string& path, const std::vector<std::string>& argv) {
  return [path, argv] {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return 126;
    dup2(fd, 0);
    dup2(fd, 1);
    return Exec(argv);
  };
}

// kvt headless on the serial device at path, running XFER.PRG from dir:
// the transfer command, then CLOSE.
std::function<int()> Kvt(const Config& c, const std::string& dir, const std::string& path,
                         const std::string& command) {
  std::ofstream(dir + "/XFER.PRG", std::ios::binary) << command << "\r\nCLOSE\r\nEND \"\"\r\n";
  std::vector<std::string> argv = {c.kvt, "--headless", "--line", path, "--timeout", "900", "XFER"};
  return [argv] { return Exec(argv); };
}

enum class Pair { kBaseline, kKvtReceives, kKvtSends };

struct Row {
  double seconds = 0, data_seconds = 0, file_seconds = 0, stall = 0;
  int ok = 0, runs = 0;
  std::string flags;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string MakeSource(const std::string& dir, const std::string& name, std::size_t bytes) {
  fs::create_directories(dir);
  std::string path = dir + "/" + name;
  if (!fs::exists(path)) {
    std::mt19937_64 random(bytes);
    std::vector<char> data(bytes);
    for (char& ch : data) ch = static_cast<char>(random());
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(bytes));
  }
  return path;
}

// The runs of one pair of peers: the median times and the worst stall of
// the runs that succeeded.
Row Measure(const Config& c, const Protocol& p, Pair pair, bool paced, std::size_t bytes) {
  std::string name = paced ? "r100k.bin" : "r10m.bin";
  std::string source = MakeSource(c.work + "/src", name, bytes);
  Row row;
  std::vector<double> secs, data, file;
  int reps = paced ? c.paced_reps : c.fast_reps;
  for (int rep = 0; rep < reps; ++rep) {
    std::string run = c.work + "/run";
    fs::remove_all(run);
    std::string send_dir = run + "/send", recv_dir = run + "/recv";
    fs::create_directories(send_dir);
    fs::create_directories(recv_dir);
    fs::create_hard_link(source, fs::path(send_dir) / name);
    std::string a = run + "/ttyA", b = run + "/ttyB";
    Side sender{send_dir, {}}, receiver{recv_dir, {}};
    std::string op = " \"";
    op.append(name).append(",").append(std::to_string(p.number)).append("\"");
    if (pair == Pair::kKvtSends) {
      sender.body = Kvt(c, send_dir, a, "BINUP" + op);
    } else {
      std::vector<std::string> argv = p.lrzsz_send;
      argv.push_back(name);
      sender.body = OnLine(a, argv);
    }
    if (pair == Pair::kKvtReceives) {
      receiver.body = Kvt(c, recv_dir, b, "BINDN" + op);
    } else if (p.lrzsz_receive.empty()) {
      receiver.body = [b, recv_dir] { return YmodemGReceiver::Run(b, recv_dir) ? 0 : 1; };
    } else {
      std::vector<std::string> argv = p.lrzsz_receive;
      if (argv[0] == "rx") argv.push_back(name);
      receiver.body = OnLine(b, argv);
    }
    double timeout = paced ? 120 : 300;
    Outcome o = RunTransfer(c.relay, run, paced ? kUartRate : 0, sender, receiver, source,
                            (fs::path(recv_dir) / name).string(), timeout);
    ++row.runs;
    row.flags += o.flags;
    if (!o.ok) {
      std::fprintf(stderr, "%s %s run %d failed: %s\n%s\n", p.key,
                   pair == Pair::kBaseline ? "baseline" : "kvt", rep, o.flags.c_str(),
                   ReadAll(run + "/peers.log").substr(0, 2000).c_str());
      continue;
    }
    ++row.ok;
    secs.push_back(o.seconds);
    data.push_back(o.data_seconds);
    file.push_back(o.file_seconds);
    row.stall = std::max(row.stall, o.stall);
  }
  row.seconds = Median(secs);
  row.data_seconds = Median(data);
  row.file_seconds = Median(file);
  return row;
}

void Report(benchmark::State& state, const Row& row, const Row* baseline, bool paced,
            std::size_t bytes) {
  state.counters["seconds"] = row.seconds;
  state.counters["data_seconds"] = row.data_seconds;
  state.counters["file_seconds"] = row.file_seconds;
  state.counters["stall_ms"] = row.stall * 1000;
  state.counters["ok_runs"] = row.ok;
  state.counters["runs"] = row.runs;
  if (baseline != nullptr && baseline->seconds > 0 && row.seconds > 0) {
    state.counters["ratio"] = row.seconds / baseline->seconds;
    state.counters["data_ratio"] = row.data_seconds / baseline->data_seconds;
    state.counters["file_ratio"] = row.file_seconds / baseline->file_seconds;
  }
  if (paced && row.seconds > 0) {
    double ideal = static_cast<double>(bytes) / kUartRate;
    state.counters["efficiency"] = ideal / row.seconds;
    state.counters["data_efficiency"] = ideal / row.data_seconds;
    state.counters["file_efficiency"] = ideal / row.file_seconds;
  }
  if (row.ok < row.runs) state.SkipWithError(("failed runs: " + row.flags).c_str());
}

void Register(const Config& c, std::map<std::string, Row>& baselines) {
  for (bool paced : {false, true}) {
    std::size_t bytes = paced ? 100 * 1024 : 10 * 1024 * 1024;
    for (const Protocol& p : Protocols()) {
      std::string key = std::string(paced ? "paced/" : "fast/") + p.key;
      for (Pair pair : {Pair::kBaseline, Pair::kKvtReceives, Pair::kKvtSends}) {
        const char* what = pair == Pair::kBaseline      ? "/baseline"
                           : pair == Pair::kKvtReceives ? "/kvt-receives"
                                                        : "/kvt-sends";
        benchmark::RegisterBenchmark(
            (key + what).c_str(),
            [&c, &baselines, &p, pair, paced, bytes, key](benchmark::State& state) {
              Row row;
              for (auto _ : state) row = Measure(c, p, pair, paced, bytes);
              if (pair == Pair::kBaseline) baselines[key] = row;
              auto base = baselines.find(key);
              Report(state, row, base == baselines.end() ? nullptr : &base->second, paced, bytes);
            })
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
      }
    }
  }
}

// Takes this program's own flags out of argv.
Config ReadFlags(int& argc, char** argv) {
  Config c;
  std::string here = fs::canonical("/proc/self/exe").parent_path();
  c.kvt = here + "/kvt";
  c.relay = here + "/line_relay";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&a](const char* flag) {
      std::string f = std::string(flag) + "=";
      return a.rfind(f, 0) == 0 ? a.substr(f.size()) : std::string();
    };
    if (!value("--kvt").empty()) {
      c.kvt = value("--kvt");
    } else if (!value("--relay").empty()) {
      c.relay = value("--relay");
    } else if (!value("--fast_reps").empty()) {
      c.fast_reps = std::max(1, std::atoi(value("--fast_reps").c_str()));
    } else if (!value("--paced_reps").empty()) {
      c.paced_reps = std::max(1, std::atoi(value("--paced_reps").c_str()));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return c;
}

}  // namespace
}  // namespace kvt::bench

int main(int argc, char** argv) {
  using namespace kvt::bench;
  Config config = ReadFlags(argc, argv);
  std::string templ = (std::filesystem::temp_directory_path() / "transfer_bench.XXXXXX").string();
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (mkdtemp(buf.data()) == nullptr) return 1;
  config.work = buf.data();
  std::map<std::string, Row> baselines;
  Register(config, baselines);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(config.work);
  return 0;
}

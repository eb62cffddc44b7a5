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
// file, and on the paced line the efficiency (bytes / 11520) / seconds. The
// three pairs run round by round, and each ratio is the median of a kvt
// run's ratio to the baseline run of its own round. On the paced line,
// "steady_efficiency" is the pace while the received file grew from a
// tenth of its size to nine tenths, over 11520 bytes/s: what the peers
// keep up between the start and the end, where their own pauses weigh.
// Flags of its own, before Google Benchmark's: --kvt=PATH, --relay=PATH
// (default: beside this program), --fast_reps=N (3), --paced_reps=N (1).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
constexpr int kPairs = 3;

struct Row {
  double seconds = 0, data_seconds = 0, file_seconds = 0, stall = 0, steady_rate = 0;
  int ok = 0, runs = 0;
  std::string flags;
  // Against the baseline run of the same round: the medians of the
  // round-by-round ratios.
  double ratio = 0, data_ratio = 0, file_ratio = 0;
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

const char* PairName(Pair pair) {
  return pair == Pair::kBaseline      ? "baseline"
         : pair == Pair::kKvtReceives ? "kvt-receives"
                                      : "kvt-sends";
}

// One transfer between one pair of peers.
Outcome RunOnce(const Config& c, const Protocol& p, Pair pair, bool paced, std::size_t bytes,
                int rep) {
  std::string name = paced ? "r100k.bin" : "r10m.bin";
  std::string source = MakeSource(c.work + "/src", name, bytes);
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
  if (!o.ok) {
    std::fprintf(stderr, "%s %s run %d failed: %s\n%s\n", p.key, PairName(pair), rep,
                 o.flags.c_str(), ReadAll(run + "/peers.log").substr(0, 2000).c_str());
  }
  return o;
}

// The runs of a protocol, round by round: each round runs the three pairs
// back to back, in an order that turns from round to round, so that a
// machine that gets faster or slower over the minutes weighs on all three
// alike; each kvt run is compared with the baseline run of its own round.
std::array<Row, kPairs> MeasureRounds(const Config& c, const Protocol& p, bool paced,
                                      std::size_t bytes) {
  std::array<Row, kPairs> rows;
  std::array<std::vector<double>, kPairs> secs, data, file, steady, ratio, data_ratio, file_ratio;
  const int reps = paced ? c.paced_reps : c.fast_reps;
  for (int rep = 0; rep < reps; ++rep) {
    std::array<Outcome, kPairs> round;
    for (int k = 0; k < kPairs; ++k) {
      const int i = (k + rep) % kPairs;
      round[static_cast<std::size_t>(i)] = RunOnce(c, p, static_cast<Pair>(i), paced, bytes, rep);
    }
    for (std::size_t i = 0; i < kPairs; ++i) {
      const Outcome& o = round[i];
      Row& row = rows[i];
      ++row.runs;
      row.flags += o.flags;
      if (!o.ok) continue;
      ++row.ok;
      secs[i].push_back(o.seconds);
      data[i].push_back(o.data_seconds);
      file[i].push_back(o.file_seconds);
      if (o.steady_rate > 0) steady[i].push_back(o.steady_rate);
      row.stall = std::max(row.stall, o.stall);
      const Outcome& base = round[0];
      if (base.ok && base.seconds > 0 && base.data_seconds > 0 && base.file_seconds > 0) {
        ratio[i].push_back(o.seconds / base.seconds);
        data_ratio[i].push_back(o.data_seconds / base.data_seconds);
        file_ratio[i].push_back(o.file_seconds / base.file_seconds);
      }
    }
  }
  for (std::size_t i = 0; i < kPairs; ++i) {
    rows[i].seconds = Median(secs[i]);
    rows[i].data_seconds = Median(data[i]);
    rows[i].file_seconds = Median(file[i]);
    rows[i].steady_rate = Median(steady[i]);
    rows[i].ratio = Median(ratio[i]);
    rows[i].data_ratio = Median(data_ratio[i]);
    rows[i].file_ratio = Median(file_ratio[i]);
  }
  return rows;
}

void Report(benchmark::State& state, const Row& row, bool paced, std::size_t bytes) {
  state.counters["seconds"] = row.seconds;
  state.counters["data_seconds"] = row.data_seconds;
  state.counters["file_seconds"] = row.file_seconds;
  state.counters["stall_ms"] = row.stall * 1000;
  state.counters["ok_runs"] = row.ok;
  state.counters["runs"] = row.runs;
  if (row.ratio > 0) {
    state.counters["ratio"] = row.ratio;
    state.counters["data_ratio"] = row.data_ratio;
    state.counters["file_ratio"] = row.file_ratio;
  }
  if (paced && row.seconds > 0) {
    double ideal = static_cast<double>(bytes) / kUartRate;
    state.counters["efficiency"] = ideal / row.seconds;
    state.counters["data_efficiency"] = ideal / row.data_seconds;
    state.counters["file_efficiency"] = ideal / row.file_seconds;
    state.counters["steady_efficiency"] = row.steady_rate / kUartRate;
  }
  if (row.ok < row.runs) state.SkipWithError(("failed runs: " + row.flags).c_str());
}

// The first row of a protocol that runs measures all three.
void Register(const Config& c, std::map<std::string, std::array<Row, kPairs>>& measured) {
  for (bool paced : {false, true}) {
    std::size_t bytes = paced ? 100 * 1024 : 10 * 1024 * 1024;
    for (const Protocol& p : Protocols()) {
      std::string key = std::string(paced ? "paced/" : "fast/") + p.key;
      for (int i = 0; i < kPairs; ++i) {
        const auto pair = static_cast<Pair>(i);
        benchmark::RegisterBenchmark(
            (key + "/" + PairName(pair)).c_str(),
            [&c, &measured, &p, pair, paced, bytes, key](benchmark::State& state) {
              for (auto _ : state) {
                if (measured.find(key) == measured.end()) {
                  measured[key] = MeasureRounds(c, p, paced, bytes);
                }
              }
              Report(state, measured[key][static_cast<std::size_t>(pair)], paced, bytes);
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
  std::map<std::string, std::array<Row, kPairs>> measured;
  Register(config, measured);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(config.work);
  return 0;
}

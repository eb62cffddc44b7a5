// One file transfer between two peers joined by line_relay, timed as a
// user would see it: the sender starts first, the receiver a moment later
// (the receiver drives XMODEM and YMODEM), the clock runs from the
// receiver's start until both have ended. While it runs the received file
// is watched every millisecond for its longest stall (the longest time it
// did not grow, from its first growth to its last). Peers are programs started in process groups of
// their own, or a function run in a child process; a side still running a few seconds after the
// other has ended is stopped and flagged.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace kvt::bench {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

// A child in a process group of its own, running body in dir with its
// output in log.
inline pid_t StartChild(const std::string& dir, const std::string& log,
                        const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  if (chdir(dir.c_str()) != 0) _exit(127);
  int null = open("/dev/null", O_RDONLY);
  int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  dup2(null, 0);
  dup2(out, 1);
  dup2(out, 2);
  _exit(body());
}

// Replaces the process with the program argv names (looked up in PATH);
// returns only when it cannot be run.
inline int Exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  return 127;
}

inline pid_t StartProgram(const std::string& dir, const std::string& log,
                          const std::vector<std::string>& argv) {
  return StartChild(dir, log, [&argv] { return Exec(argv); });
}

// Ends a child this program started, and what it left in its group.
inline void StopChild(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (i == 50) kill(-pid, SIGKILL);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, WNOHANG);
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Whether b exists and holds what a holds.
inline bool SameFile(const std::string& a, const std::string& b) {
  struct stat st {};
  return stat(b.c_str(), &st) == 0 && ReadAll(a) == ReadAll(b);
}

// The size of the file at path; 0 while it does not exist.
inline long long FileBytes(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// The relay between the two sides, its links A (sender) and B (receiver)
// in dir; rate 0 is an unpaced line.
class Relay {
 public:
  Relay(const std::string& relay_bin, const std::string& dir, double rate)
      : a(dir + "/ttyA"), b(dir + "/ttyB"), out_(dir + "/relay.out") {
    std::vector<std::string> argv = {relay_bin, "--link-a", a, "--link-b", b};
    if (rate > 0) argv.insert(argv.end(), {"--rate", std::to_string(rate)});
    pid_ = StartProgram(dir, out_, argv);
    for (int i = 0; i < 500 && ReadAll(out_).find("READY") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ~Relay() { Stop(); }
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Ends the relay; returns the monotonic time (ns) of the first byte the
  // sender wrote, or 0 when it wrote none.
  long long Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    std::string s = ReadAll(out_);
    std::size_t at = s.find("ab_first=");
    return at == std::string::npos ? 0 : std::atoll(s.c_str() + at + 9);
  }

  std::string a, b;

 private:
  std::string out_;
  pid_t pid_ = -1;
};

struct Side {
  std::string dir;
  std::function<int()> body;  // run in a child process in dir
};

struct Outcome {
  bool ok = false;          // both sides ended well and the file is equal
  double seconds = 0;       // receiver's start to the end of both
  double data_seconds = 0;  // sender's first byte on the line to the end
  double file_seconds = 0;  // sender's first byte to the file's last growth
  double stall = 0;         // longest time the received file did not grow
  // Bytes per second while the received file grew from a tenth of the
  // source's size to nine tenths: the sustained pace, without the start
  // and the end, where the peers' own pauses and buffering weigh.
  double steady_rate = 0;
  std::string flags;
};

constexpr double kStartGap = 0.3;
constexpr double kGrace = 3.0;

// Runs one transfer of source into receiver.dir/name and judges it.
inline Outcome RunTransfer(const std::string& relay_bin, const std::string& work, double rate,
                           const Side& sender, const Side& receiver, const std::string& source,
                           const std::string& received, double timeout) {
  Outcome o;
  Relay relay(relay_bin, work, rate);
  std::string log = work + "/peers.log";
  pid_t send = StartChild(sender.dir, log, sender.body);
  std::this_thread::sleep_for(std::chrono::duration<double>(kStartGap));
  Clock::time_point t0 = Clock::now();
  pid_t recv = StartChild(receiver.dir, log, receiver.body);
  pid_t pids[2] = {send, recv};
  int status[2] = {0, 0};
  bool ended[2] = {false, false};
  Clock::time_point end[2];
  long long last_size = 0;
  Clock::time_point last_growth = t0;
  bool grew = false;
  const long long source_size = FileBytes(source);
  long long low_size = -1, high_size = -1;
  Clock::time_point low_at, high_at;
  while (!ended[0] || !ended[1]) {
    Clock::time_point now = Clock::now();
    for (int s = 0; s < 2; ++s) {
      if (!ended[s] && waitpid(pids[s], &status[s], WNOHANG) == pids[s]) {
        ended[s] = true;
        end[s] = now;
      }
    }
    long long size = FileBytes(received);
    if (size != last_size) {
      if (grew) o.stall = std::max(o.stall, Since(last_growth, now));
      grew = true;
      last_size = size;
      last_growth = now;
      if (low_size < 0 && size * 10 >= source_size) {
        low_size = size;
        low_at = now;
      }
      if (high_size < 0 && size * 10 >= source_size * 9) {
        high_size = size;
        high_at = now;
      }
    }
    for (int s = 0; s < 2; ++s) {
      if (ended[s] && !ended[1 - s] && Since(end[s], now) > kGrace) {
        StopChild(pids[1 - s]);
        ended[1 - s] = true;
        end[1 - s] = end[s];
        status[1 - s] = 0;
        o.flags += s == 0 ? "recv-killed " : "send-killed ";
      }
    }
    if (Since(t0, now) > timeout) {
      for (int s = 0; s < 2; ++s) {
        if (!ended[s]) StopChild(pids[s]);
        ended[s] = true;
        end[s] = now;
      }
      o.flags += "timeout ";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Clock::time_point finish = std::max(end[0], end[1]);
  o.seconds = Since(t0, finish);
  long long first_ns = relay.Stop();
  if (first_ns != 0) {
    Clock::time_point first{std::chrono::nanoseconds(first_ns)};
    o.data_seconds = Since(first, finish);
    o.file_seconds = Since(first, last_growth);
  }
  if (low_size >= 0 && high_size > low_size && high_at > low_at) {
    o.steady_rate = static_cast<double>(high_size - low_size) / Since(low_at, high_at);
  }
  bool same = SameFile(source, received);
  if (!same) o.flags += "file-differs ";
  for (int s = 0; s < 2; ++s) {
    if (!WIFEXITED(status[s]) || WEXITSTATUS(status[s]) != 0) {
      o.flags += s == 0 ? "send-failed " : "recv-failed ";
    }
  }
  o.ok = same && o.flags.find("failed") == std::string::npos &&
         o.flags.find("timeout") == std::string::npos;
  return o;
}

}  // namespace kvt::bench

// line_relay: two pseudo-terminals joined by a relay, so two programs that
// each open a serial device by its path can talk as over a null-modem
// cable. The relay can pace each direction like a UART (each byte takes
// 1/rate seconds on the wire, no burst credit after idle, delivered in
// ~0.5 ms chunks) and can drop, corrupt or duplicate bytes at set rates
// from a seeded generator, so a fault run is repeatable in what it does to
// the stream. It can write a transcript of what each side wrote and what
// each side was given, for a program that judges the outcome afterwards.
//
//   line_relay --link-a PATH --link-b PATH [--rate BYTES_PER_S]
//              [--drop P] [--corrupt P] [--dup P] [--seed N]
//              [--faults ab|ba|both] [--drop-at OFFSET] [--log FILE]
//              [--max-seconds S]
//
// --drop-at drops the one byte at that offset of what side a writes: a
// chosen fault, for checking how a run with it is judged.
// Prints "READY" on stdout once both links exist; on SIGTERM, SIGINT or
// after --max-seconds it removes the links and prints one "STATS" line with
// the byte counts, the faults made and the monotonic times (ns) of the
// first and last byte of each direction.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string link[2];
  double rate = 0;  // bytes per second each way; 0: as fast as the ptys go
  double drop = 0, corrupt = 0, dup = 0;
  std::uint64_t seed = 1;
  bool faults[2] = {true, true};  // per sending side: a (a to b), b (b to a)
  std::string log;
  double max_seconds = 3600;
  long long drop_at = -1;  // offset of one byte from side a to drop, for a chosen fault
};

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// One byte on its way: when it may be handed to the receiving side.
struct Pending {
  std::uint8_t byte;
  std::int64_t due_ns;
};

// One direction of the relay: what one side wrote, on its way to the
// other, with the faults of that direction and the wire's pacing.
struct Direction {
  int from = -1, to = -1;
  char to_name = 'b', from_name = 'a';
  bool faulty = false;
  std::deque<Pending> queue;
  std::int64_t wire_free_ns = 0;  // when the wire has finished the last byte
  std::uint64_t bytes_in = 0, bytes_out = 0, dropped = 0, corrupted = 0, duplicated = 0;
  std::uint64_t offset = 0;  // bytes taken from the sending side so far
  std::int64_t first_ns = 0, last_ns = 0;
};

struct Relay {
  Options opt;
  std::mt19937_64 random;
  std::uniform_real_distribution<double> unit{0.0, 1.0};
  FILE* log = nullptr;
  std::int64_t start_ns = NowNs();
  std::int64_t byte_ns = 0;  // wire time of one byte when paced

  void LogBytes(char what, char side, const std::uint8_t* data, std::size_t n) {
    if (log == nullptr || n == 0) return;
    std::fprintf(log, "%lld %c%c ", static_cast<long long>((NowNs() - start_ns) / 1000), what,
                 side);
    for (std::size_t i = 0; i < n; ++i) std::fprintf(log, "%02x", data[i]);
    std::fputc('\n', log);
  }

  // The byte as the line delivers it: gone, changed, or there twice.
  void Enqueue(Direction& d, std::uint8_t b, std::int64_t now) {
    int copies = 1;
    if (d.from_name == 'a' && static_cast<long long>(d.offset++) == opt.drop_at) {
      ++d.dropped;
      return;
    }
    if (d.faulty) {
      double r = unit(random);
      if (r < opt.drop) {
        ++d.dropped;
        return;
      }
      r -= opt.drop;
      if (r < opt.corrupt) {
        b ^= static_cast<std::uint8_t>(1 + random() % 255);
        ++d.corrupted;
      } else if (r - opt.corrupt < opt.dup) {
        copies = 2;
        ++d.duplicated;
      }
    }
    for (int i = 0; i < copies; ++i) {
      std::int64_t due = now;
      if (byte_ns != 0) {
        d.wire_free_ns = std::max(d.wire_free_ns, now) + byte_ns;
        due = d.wire_free_ns;
      }
      d.queue.push_back({b, due});
    }
  }

  // Room taken from the sending side ahead of the wire, like a tty's
  // transmit buffer; unpaced, enough to keep the ptys busy.
  std::size_t Room(const Direction& d) const {
    std::size_t limit = byte_ns != 0 ? 4096 : 65536;
    return d.queue.size() >= limit ? 0 : limit - d.queue.size();
  }

  void Take(Direction& d) {
    std::array<std::uint8_t, 65536> buf;
    std::size_t want = std::min(Room(d), buf.size());
    if (want == 0) return;
    ssize_t n = read(d.from, buf.data(), want);
    if (n <= 0) return;
    std::int64_t now = NowNs();
    if (d.first_ns == 0) d.first_ns = now;
    d.bytes_in += static_cast<std::uint64_t>(n);
    LogBytes('R', d.from_name, buf.data(), static_cast<std::size_t>(n));
    for (ssize_t i = 0; i < n; ++i) Enqueue(d, buf[static_cast<std::size_t>(i)], now);
  }

  void Give(Direction& d) {
    std::array<std::uint8_t, 65536> buf;
    std::int64_t now = NowNs();
    std::size_t n = 0;
    for (const Pending& p : d.queue) {
      if (p.due_ns > now || n == buf.size()) break;
      buf[n++] = p.byte;
    }
    if (n == 0) return;
    ssize_t w = write(d.to, buf.data(), n);
    if (w <= 0) return;
    LogBytes('W', d.to_name, buf.data(), static_cast<std::size_t>(w));
    d.queue.erase(d.queue.begin(), d.queue.begin() + w);
    d.bytes_out += static_cast<std::uint64_t>(w);
    d.last_ns = NowNs();
  }
};

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--link-a") {
      o.link[0] = v;
    } else if (a == "--link-b") {
      o.link[1] = v;
    } else if (a == "--rate") {
      o.rate = std::atof(v.c_str());
    } else if (a == "--drop") {
      o.drop = std::atof(v.c_str());
    } else if (a == "--corrupt") {
      o.corrupt = std::atof(v.c_str());
    } else if (a == "--dup") {
      o.dup = std::atof(v.c_str());
    } else if (a == "--seed") {
      o.seed = std::strtoull(v.c_str(), nullptr, 10);
    } else if (a == "--faults") {
      o.faults[0] = v == "ab" || v == "both";
      o.faults[1] = v == "ba" || v == "both";
    } else if (a == "--log") {
      o.log = v;
    } else if (a == "--drop-at") {
      o.drop_at = std::atoll(v.c_str());
    } else if (a == "--max-seconds") {
      o.max_seconds = std::atof(v.c_str());
    } else {
      return false;
    }
  }
  return !o.link[0].empty() && !o.link[1].empty();
}

// A raw pty whose slave end stays open here, so what is written before the
// peer opens it is kept and the peer's close does not hang the master up.
bool OpenSide(const std::string& link, int& master, int& slave) {
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  termios t{};
  tcgetattr(slave, &t);
  cfmakeraw(&t);
  tcsetattr(slave, TCSANOW, &t);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  unlink(link.c_str());
  return symlink(ttyname(slave), link.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Relay relay;
  if (!ParseArgs(argc, argv, relay.opt)) {
    std::fprintf(stderr,
                 "usage: line_relay --link-a PATH --link-b PATH [--rate B/s] [--drop P] "
                 "[--corrupt P] [--dup P] [--seed N] [--faults ab|ba|both] [--drop-at OFFSET] "
                 "[--log FILE] [--max-seconds S]\n");
    return 2;
  }
  const Options& opt = relay.opt;
  relay.random.seed(opt.seed);
  if (opt.rate > 0) relay.byte_ns = static_cast<std::int64_t>(1e9 / opt.rate);
  int master[2], slave[2];
  for (int s = 0; s < 2; ++s) {
    if (!OpenSide(opt.link[s], master[s], slave[s])) {
      std::fprintf(stderr, "line_relay: cannot make %s: %s\n", opt.link[s].c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  if (!opt.log.empty()) relay.log = std::fopen(opt.log.c_str(), "w");
  // The end signals arrive as a descriptor beside the two ptys.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
  int stop_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC);
  std::signal(SIGPIPE, SIG_IGN);

  Direction dir[2];
  for (int s = 0; s < 2; ++s) {
    dir[s].from = master[s];
    dir[s].to = master[1 - s];
    dir[s].from_name = s == 0 ? 'a' : 'b';
    dir[s].to_name = s == 0 ? 'b' : 'a';
    dir[s].faulty = opt.faults[s] && (opt.drop > 0 || opt.corrupt > 0 || opt.dup > 0);
  }
  std::printf("READY\n");
  std::fflush(stdout);

  std::int64_t end_ns = relay.start_ns + static_cast<std::int64_t>(opt.max_seconds * 1e9);
  constexpr std::int64_t kChunkNs = 500'000;
  for (;;) {
    std::int64_t now = NowNs();
    if (now >= end_ns) break;
    pollfd fds[3];
    std::int64_t timeout_ns = 100'000'000;
    for (int s = 0; s < 2; ++s) {
      fds[s] = {master[s], 0, 0};
      if (relay.Room(dir[s]) != 0) fds[s].events |= POLLIN;
      const Direction& into = dir[1 - s];
      if (!into.queue.empty()) {
        if (into.queue.front().due_ns <= now) {
          fds[s].events |= POLLOUT;
        } else {
          // Paced bytes go out in chunks of about half a millisecond.
          timeout_ns = std::min(timeout_ns, into.queue.front().due_ns - now + kChunkNs);
        }
      }
    }
    fds[2] = {stop_fd, POLLIN, 0};
    timespec timeout{timeout_ns / 1'000'000'000, timeout_ns % 1'000'000'000};
    if (ppoll(fds, 3, &timeout, nullptr) < 0 && errno != EINTR) break;
    if ((fds[2].revents & POLLIN) != 0) break;
    for (int s = 0; s < 2; ++s) {
      if ((fds[s].revents & POLLIN) != 0) relay.Take(dir[s]);
    }
    for (int s = 0; s < 2; ++s) relay.Give(dir[s]);
  }
  for (int s = 0; s < 2; ++s) unlink(opt.link[s].c_str());
  if (relay.log != nullptr) std::fclose(relay.log);
  std::printf(
      "STATS ab_in=%llu ab_out=%llu ba_in=%llu ba_out=%llu dropped=%llu corrupted=%llu "
      "duplicated=%llu ab_first=%lld ab_last=%lld ba_first=%lld ba_last=%lld\n",
      static_cast<unsigned long long>(dir[0].bytes_in),
      static_cast<unsigned long long>(dir[0].bytes_out),
      static_cast<unsigned long long>(dir[1].bytes_in),
      static_cast<unsigned long long>(dir[1].bytes_out),
      static_cast<unsigned long long>(dir[0].dropped) + dir[1].dropped,
      static_cast<unsigned long long>(dir[0].corrupted) + dir[1].corrupted,
      static_cast<unsigned long long>(dir[0].duplicated) + dir[1].duplicated,
      static_cast<long long>(dir[0].first_ns), static_cast<long long>(dir[0].last_ns),
      static_cast<long long>(dir[1].first_ns), static_cast<long long>(dir[1].last_ns));
  return 0;
}

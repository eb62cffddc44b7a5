// Throughput of the serial line through the whole emulated path, against a
// peer on a real pseudo-terminal: the send path (SendByte, the transmit
// ring, the interrupt handler, the emulated UART, the pty) and the receive
// path (a flood from the pty through the UART and the handler into the
// receive ring, taken with ReadReceived). Each is reported next to a
// baseline measured in the same run: plain read and write on the same pty.
// The line counts its system calls, so the cost per byte of delivering
// interrupts at safe points shows as well.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/lines/plain_line.h"
#include "host/uart/uart.h"
#include "rig_line.h"
#include "serial/transmit.h"
#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt {
namespace {

constexpr std::size_t kBytes = std::size_t{32} << 20;
constexpr std::size_t kChunk = 64 * 1024;

// A pty pair in raw mode: the system's side and the peer's side.
struct PtyPair {
  PtyPair() {
    if (openpty(&peer, &system, nullptr, nullptr, nullptr) != 0) std::abort();
    termios t{};
    tcgetattr(system, &t);
    cfmakeraw(&t);
    tcsetattr(system, TCSANOW, &t);
    tcgetattr(peer, &t);
    cfmakeraw(&t);
    tcsetattr(peer, TCSANOW, &t);
    fcntl(system, F_SETFL, fcntl(system, F_GETFL) | O_NONBLOCK);
  }
  ~PtyPair() {
    close(peer);
    close(system);
  }
  int peer = -1;
  int system = -1;
};

// The system's end of the pty as a line without a wire, counting its
// system calls.
class CountingPtyLine final : public host::PlainLine {
 public:
  explicit CountingPtyLine(int fd) : fd_(fd) {}
  int WaitFd() const override { return fd_; }
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    ++calls;
    ssize_t n = read(fd_, buffer.data(), buffer.size());
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  std::size_t Write(std::span<const std::uint8_t> data) override {
    ++calls;
    ssize_t n = write(fd_, data.data(), data.size());
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  std::string Name() const override { return "pty"; }

  std::uint64_t calls = 0;

 private:
  int fd_;
};

struct Rig {
  PtyPair pty;
  host::RealClock clock;
  host::Machine machine{clock};
  CountingPtyLine line{pty.system};
  host::Uart uart{machine, line, host::UartModel::k16550A, 0x3F8, 4};
  host::GivenUartOpener port_opener{uart};
  host::PosixDos dos{machine, {}, {}};
  host::VideoMemory video;
  host::AbsentParts absent;
  System sys{Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = absent.keyboard,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = port_opener,
                  .uart = &uart}};
  Rig() { OpenRigLine(sys); }
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peer reads until it has n bytes; returns whether they were in order.
void PeerRead(int fd, std::size_t n, bool* in_order) {
  std::vector<std::uint8_t> buf(kChunk);
  std::size_t got = 0;
  bool ok = true;
  while (got < n) {
    ssize_t r = read(fd, buf.data(), buf.size());
    if (r <= 0) break;
    for (ssize_t i = 0; i < r; ++i) ok &= buf[static_cast<std::size_t>(i)] == ((got + i) & 0xFF);
    got += static_cast<std::size_t>(r);
  }
  *in_order = ok && got == n;
}

void PeerWrite(int fd, std::size_t n) {
  std::vector<std::uint8_t> buf(kChunk);
  std::size_t sent = 0;
  while (sent < n) {
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<std::uint8_t>(sent + i);
    std::size_t want = std::min(buf.size(), n - sent);
    ssize_t w = write(fd, buf.data(), want);
    if (w <= 0) break;
    sent += static_cast<std::size_t>(w);
  }
}

// Plain writes of the system's side to the peer: what the pty itself does.
double BaselineSend() {
  PtyPair pty;
  fcntl(pty.system, F_SETFL, fcntl(pty.system, F_GETFL) & ~O_NONBLOCK);
  bool ok = false;
  auto start = std::chrono::steady_clock::now();
  std::thread peer(PeerRead, pty.peer, kBytes, &ok);
  std::vector<std::uint8_t> buf(kChunk);
  for (std::size_t sent = 0; sent < kBytes; sent += buf.size()) {
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<std::uint8_t>(sent + i);
    for (std::size_t off = 0; off < buf.size();) {
      ssize_t w = write(pty.system, buf.data() + off, buf.size() - off);
      if (w <= 0) std::abort();
      off += static_cast<std::size_t>(w);
    }
  }
  peer.join();
  return static_cast<double>(kBytes) / Seconds(start);
}

double BaselineReceive() {
  PtyPair pty;
  fcntl(pty.system, F_SETFL, fcntl(pty.system, F_GETFL) & ~O_NONBLOCK);
  bool ok = false;
  auto start = std::chrono::steady_clock::now();
  std::thread peer(PeerWrite, pty.peer, kBytes);
  PeerRead(pty.system, kBytes, &ok);
  peer.join();
  return static_cast<double>(kBytes) / Seconds(start);
}

// The best rate of the runs beside the baseline of the same run, and the
// host calls made per KiB.
void Report(benchmark::State& state, double rate, double baseline, double calls) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
  state.counters["MiB/s"] = rate / (1 << 20);
  state.counters["baseline_MiB/s"] = baseline / (1 << 20);
  state.counters["ratio"] = rate / baseline;
  state.counters["syscalls_per_KiB"] = calls * 1024;
}

void BM_SendPath(benchmark::State& state) {
  double baseline = std::max(BaselineSend(), BaselineSend());
  double rate = 0, calls = 0;
  for (auto _ : state) {
    Rig rig;
    bool ok = false;
    auto start = std::chrono::steady_clock::now();
    std::thread peer(PeerRead, rig.pty.peer, kBytes, &ok);
    for (std::size_t i = 0; i < kBytes; ++i) SendByte(rig.sys, static_cast<std::uint8_t>(i));
    while (rig.sys.serial.transmit_ring.count != 0 || rig.uart.output_pending() != 0) {
      rig.machine.Idle();
    }
    peer.join();
    // The best run: the machine is shared, and slow runs measure the others.
    rate = std::max(rate, static_cast<double>(kBytes) / Seconds(start));
    if (!ok) state.SkipWithError("the peer did not get every byte in order");
    calls = static_cast<double>(rig.line.calls + rig.machine.idle_sleeps()) / kBytes;
  }
  Report(state, rate, baseline, calls);
}

void BM_ReceivePath(benchmark::State& state) {
  double baseline = std::max(BaselineReceive(), BaselineReceive());
  double rate = 0, calls = 0;
  for (auto _ : state) {
    Rig rig;
    auto start = std::chrono::steady_clock::now();
    std::thread peer(PeerWrite, rig.pty.peer, kBytes);
    std::size_t got = 0;
    bool ok = true;
    while (got < kBytes) {
      if (std::optional<std::uint8_t> b = ReadReceived(rig.sys)) {
        ok &= *b == (got & 0xFF);
        ++got;
        rig.machine.MarkProgress();
      } else {
        rig.machine.Idle();
      }
    }
    peer.join();
    rate = std::max(rate, static_cast<double>(kBytes) / Seconds(start));
    if (!ok) state.SkipWithError("bytes arrived out of order");
    calls = static_cast<double>(rig.line.calls + rig.machine.idle_sleeps()) / kBytes;
  }
  Report(state, rate, baseline, calls);
}

BENCHMARK(BM_SendPath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReceivePath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kvt

BENCHMARK_MAIN();

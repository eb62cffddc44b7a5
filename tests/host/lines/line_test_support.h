// Helpers for the line tests: byte patterns, and a pump that drives a line
// and an optional raw peer descriptor full-duplex in one thread until each
// side has what it expects.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/lines/line.h"

namespace kvt::host::testing {

// Bytes that cover all 256 values in an order no shift or drop keeps.
inline std::vector<std::uint8_t> Pattern(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// Where two byte streams first differ, for a readable failure message.
inline std::string Difference(const std::vector<std::uint8_t>& want,
                              const std::vector<std::uint8_t>& got) {
  std::size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  if (i == want.size() && i == got.size()) return "";
  return "sizes " + std::to_string(want.size()) + " and " + std::to_string(got.size()) +
         ", first difference at " + std::to_string(i);
}

struct Flow {
  Flow(std::vector<std::uint8_t> to_send, std::size_t to_receive)
      : out(std::move(to_send)), expect(to_receive) {}

  std::vector<std::uint8_t> out;  // to send
  std::size_t sent = 0;
  std::size_t expect = 0;  // bytes to receive before the pump may stop
  std::vector<std::uint8_t> in;
  bool done() const { return sent == out.size() && in.size() >= expect; }
};

struct PumpOutcome {
  bool stuck = false;        // nothing moved for the idle limit
  bool line_closed = false;  // the line closed before its flow was done
  std::size_t wakeups = 0;
};

// Drives both flows. The peer is a plain descriptor (a pty master, a
// socket), or -1 for none. A stall longer than idle_limit_ms ends the pump
// with stuck set: a safety net, not a timing check.
inline PumpOutcome Pump(Line& line, Flow& line_flow, int peer, Flow* peer_flow,
                        int idle_limit_ms = 20'000) {
  PumpOutcome outcome;
  std::vector<std::uint8_t> buffer(64 * 1024);
  auto all_done = [&] { return line_flow.done() && (peer_flow == nullptr || peer_flow->done()); };
  while (!all_done()) {
    if (line.Closed()) {
      outcome.line_closed = true;
      return outcome;
    }
    pollfd fds[4] = {};
    int count = 0;
    // What the idle wait sleeps on for input: the reader's signal and the
    // descriptor itself.
    fds[count++] = pollfd{line.ReadWaitFd(), POLLIN, 0};
    fds[count++] = pollfd{line.InputFd(), POLLIN, 0};
    if (line_flow.sent < line_flow.out.size()) fds[count++] = pollfd{line.WaitFd(), POLLOUT, 0};
    if (peer >= 0) {
      short peer_events = POLLIN;
      if (peer_flow->sent < peer_flow->out.size()) peer_events |= POLLOUT;
      fds[count++] = pollfd{peer, peer_events, 0};
    }
    int ready = poll(fds, static_cast<nfds_t>(count), idle_limit_ms);
    ++outcome.wakeups;
    if (ready == 0) {
      outcome.stuck = true;
      return outcome;
    }
    if (line_flow.sent < line_flow.out.size()) {
      std::size_t left = line_flow.out.size() - line_flow.sent;
      line_flow.sent += line.Write(std::span(line_flow.out.data() + line_flow.sent, left));
    }
    std::size_t n = line.Read(buffer);
    line_flow.in.insert(line_flow.in.end(), buffer.begin(), buffer.begin() + n);
    if (peer >= 0) {
      if (peer_flow->sent < peer_flow->out.size()) {
        ssize_t w = ::write(peer, peer_flow->out.data() + peer_flow->sent,
                            peer_flow->out.size() - peer_flow->sent);
        if (w > 0) peer_flow->sent += static_cast<std::size_t>(w);
      }
      ssize_t r = ::read(peer, buffer.data(), buffer.size());
      if (r > 0) peer_flow->in.insert(peer_flow->in.end(), buffer.begin(), buffer.begin() + r);
    }
  }
  return outcome;
}

// Reads from the line until it closes or idle_limit_ms pass with nothing
// happening; counts the wakeups so a line that keeps waking the wait on a
// dead descriptor shows.
struct DrainOutcome {
  std::string text;
  bool closed = false;
  std::size_t wakeups = 0;
};

inline DrainOutcome DrainUntilClosed(Line& line, std::size_t max_wakeups = 10'000,
                                     int idle_limit_ms = 20'000) {
  DrainOutcome outcome;
  std::uint8_t buffer[4096];
  while (outcome.wakeups < max_wakeups) {
    std::size_t n = line.Read(buffer);
    outcome.text.append(reinterpret_cast<const char*>(buffer), n);
    if (line.Closed()) {
      outcome.closed = true;
      return outcome;
    }
    if (n > 0) continue;
    pollfd fds[2] = {{line.ReadWaitFd(), POLLIN, 0}, {line.InputFd(), POLLIN, 0}};
    if (poll(fds, 2, idle_limit_ms) == 0) return outcome;
    ++outcome.wakeups;
  }
  return outcome;
}

}  // namespace kvt::host::testing

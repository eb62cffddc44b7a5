// A base for lines made in code (benchmarks, tests, peers simulated in
// process): no wire and no modem lines, no descriptor to wait on, never
// closed; settings, modem control and break change nothing, and what is
// written is taken whole. A line built on it gives what it reads and its
// name, and replaces the rest where it has more to say.
#pragma once

#include "host/lines/line.h"

namespace kvt::host {

class PlainLine : public Line {
 public:
  bool HasWire() const override { return false; }
  int WaitFd() const override { return -1; }
  std::size_t Write(std::span<const std::uint8_t> data) override { return data.size(); }
  bool Closed() const override { return false; }
  void SetFormat(const LineFormat&) override {}
  void SetModemControl(bool, bool) override {}
  ModemStatus GetModemStatus() override { return {}; }
  void SetBreak(bool) override {}
};

}  // namespace kvt::host

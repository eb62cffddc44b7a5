// A pty line for the serial and script tests: the tty line on a fresh pty
// pair, its attribute and break calls recorded on their way to the kernel,
// and the driver installed on COM1 in front of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock/clock.h"
#include "host/lines/open_line.h"
#include "host/lines/pty_pair.h"
#include "host/lines/tty_line.h"
#include "serial/real_line_rig.h"

namespace kvt {

// Records the attributes and break calls the line makes and passes them on.
class WatchedTty : public host::TtyControl {
 public:
  struct Record {
    std::vector<std::string> breaks;
    termios last_set{};
  };
  explicit WatchedTty(std::shared_ptr<Record> record) : record_(std::move(record)) {}
  int SetAttributes(int fd, const termios& attributes) override {
    record_->last_set = attributes;
    return TtyControl::SetAttributes(fd, attributes);
  }
  int SetBreak(int fd, bool on) override {
    record_->breaks.push_back(on ? "on" : "off");
    return TtyControl::SetBreak(fd, on);
  }

 private:
  std::shared_ptr<Record> record_;
};

struct PtyRig {
  PtyRig() {
    host::OpenResult opened = host::TtyLine::Open(
        pty.slave_path, std::make_unique<WatchedTty>(record), std::span<const std::string_view>{});
    EXPECT_TRUE(opened.line) << opened.error;
    rig = std::make_unique<RealLineRig>(clock, std::move(opened.line));
  }
  host::FakeClock clock;
  host::testing::PtyPair pty = host::testing::PtyPair::Make();
  std::shared_ptr<WatchedTty::Record> record = std::make_shared<WatchedTty::Record>();
  std::unique_ptr<RealLineRig> rig;
};

}  // namespace kvt

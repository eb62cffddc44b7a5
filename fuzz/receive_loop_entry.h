// One binary download fed arbitrary bytes from the line, shared by the
// libFuzzer target and the test that replays its corpus. The first byte
// chooses the protocol (1 to 5), the second, when odd, after how many of
// kvt's bytes ESC is pressed; the rest is what the far side sends, in
// pieces of a two-byte length (low byte first) and that many bytes, one
// piece each time kvt has sent a byte.
// The download runs on the fake clock and must end within a bounded fake
// time, leave the transfer slot closed and flow control restored, and
// write nothing outside the directory it works in.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/lines/fake_line.h"
#include "host/uart/uart.h"
#include "platform/file_slots.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "transfer/binary_download.h"
#include "transfer/transfer_state.h"
#include "widgets/screen_save.h"

namespace kvt::fuzz {

class FuzzKeys final : public host::KeyboardBios {
 public:
  void Press(std::uint16_t key) { keys_.push_back(key); }
  std::optional<std::uint16_t> PeekKey() override {
    if (keys_.empty()) return std::nullopt;
    return keys_.front();
  }
  std::uint16_t ReadKey() override {
    if (keys_.empty()) return 0;
    const std::uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  std::deque<std::uint16_t> keys_;
};

// The far side: the next piece of the input each time kvt has sent a
// byte, and ESC once after kvt's chosen byte. Stops a download that
// outlives any the protocols allow.
class FuzzSender final : public host::Device {
 public:
  static constexpr host::Nanos kLongest = 3600LL * 1'000'000'000;

  FuzzSender(host::FakeLine& line, FuzzKeys& keys, const std::uint8_t* data, std::size_t size,
             std::size_t escape_after)
      : line_(line), keys_(keys), data_(data), size_(size), escape_(escape_after) {}

  void Poll(host::Nanos now) override {
    if (now > kLongest) throw std::runtime_error("the download did not end");
    while (answered_ < line_.sent().size()) {
      ++answered_;
      if (answered_ == escape_) keys_.Press(0x011B);
      if (size_ - at_ < 2) continue;
      const std::size_t length = data_[at_] | std::size_t{data_[at_ + 1]} << 8;
      at_ += 2;
      const std::size_t n = std::min(length, size_ - at_);
      line_.Arrive(now, std::span<const std::uint8_t>(data_ + at_, n));
      at_ += n;
    }
  }
  void AddWaits(host::WaitSet& set) override {
    if (answered_ < line_.sent().size()) set.WakeAt(0);
  }

 private:
  host::FakeLine& line_;
  FuzzKeys& keys_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t escape_;
  std::size_t answered_ = 0;
  std::size_t at_ = 0;
};

// Returns nullptr when every check held, else what went wrong. top is an
// empty directory; the download works in its subdirectory "work", which
// is emptied afterwards.
inline const char* RunReceiveLoopInput(const std::uint8_t* data, std::size_t size,
                                       const std::string& top) {
  if (size < 2) return nullptr;
  namespace fs = std::filesystem;
  const fs::path work = fs::path(top) / "work";
  std::error_code ignored;
  fs::create_directory(work, ignored);
  const fs::path old = fs::current_path();
  fs::current_path(work);

  const char* problem = nullptr;
  {
    host::FakeClock clock;
    host::Machine machine{clock};
    host::FakeLine line{clock, false};
    host::Uart uart{machine, line, host::UartModel::k16550A, 0x3F8, 4};
    host::PosixDos dos{machine, {host::DriveMapping{'C', top}}, {}};
    host::VideoMemory video;
    FuzzKeys keys;
    FuzzSender sender{line, keys, data + 2, size - 2,
                      data[1] % 2 == 0 ? 0 : std::size_t{data[1]} / 2 + 1};
    host::GivenUartOpener port_opener{uart};
    host::AbsentParts absent;
    System sys{Host{.clock = clock,
                    .machine = machine,
                    .dos = dos,
                    .video = video,
                    .keyboard = keys,
                    .status = absent.status,
                    .charset = absent.charset,
                    .port_opener = port_opener,
                    .uart = &uart}};
    machine.Attach(sender);
    InstallUart(sys);
    ResetRings(sys);
    ResetFlowState(sys);
    ProgramUart(sys);
    sys.console.active_window = sys.console.terminal_window;
    const LineSettings settings = sys.serial.line_settings;
    const std::uint8_t flow = sys.serial.flow_mode;

    ChooseProtocol(sys.transfer, static_cast<std::uint8_t>(data[0] % 5 + 1));
    const char name[] = "FUZZ.BIN";
    std::copy(name, name + sizeof name, sys.platform.current_file_name.name.begin());
    sys.platform.current_file_name.length = sizeof name - 1;
    SaveScreen(sys);
    try {
      RunBinaryDownload(sys);
    } catch (const std::runtime_error&) {
      problem = "the download did not end";
    }
    machine.Detach(sender);
    if (problem == nullptr) {
      if (SlotHandle(sys, kSlotTransfer) != 0) problem = "the transfer file is left open";
      if (sys.transfer.flow_suspended != 0 || sys.serial.flow_mode != flow ||
          sys.serial.line_settings.mode != settings.mode) {
        problem = "flow control is not restored";
      }
      if (sys.transfer.batch_phase != kBatchNone) problem = "the batch phase is left set";
    }
  }

  fs::current_path(old);
  for (const auto& entry : fs::directory_iterator(top)) {
    if (entry.path().filename() != "work") {
      problem = "a file was written outside the working directory";
      fs::remove_all(entry.path(), ignored);
    }
  }
  for (const auto& entry : fs::directory_iterator(work)) fs::remove_all(entry.path(), ignored);
  return problem;
}

}  // namespace kvt::fuzz

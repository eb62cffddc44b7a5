// Test bench of the console: the system on a fake clock with headless video
// memory, DOS on POSIX (for the double-byte table and the time of day) and a
// keyboard BIOS fed by the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "system/system.h"

namespace kvt::testing {

#define ESC "\x1b"

// A keyboard BIOS with keys queued by the test, each available from a
// moment of the fake clock on.
class FakeKeyboard final : public host::KeyboardBios {
 public:
  explicit FakeKeyboard(host::FakeClock& clock) : clock_(clock) {}

  void Type(std::uint16_t key, host::Nanos at = 0) { keys_.push_back({at, key}); }
  int peeks() const { return peeks_; }

  std::optional<std::uint16_t> PeekKey() override {
    ++peeks_;
    if (keys_.empty() || clock_.Peek() < keys_.front().at) return std::nullopt;
    return keys_.front().key;
  }
  std::uint16_t ReadKey() override {
    if (keys_.empty()) return 0;  // the real BIOS would wait for ever
    if (clock_.Peek() < keys_.front().at) clock_.Set(keys_.front().at);
    const std::uint16_t key = keys_.front().key;
    keys_.pop_front();
    return key;
  }

 private:
  struct Queued {
    host::Nanos at;
    std::uint16_t key;
  };
  host::FakeClock& clock_;
  std::deque<Queued> keys_;
  int peeks_ = 0;
};

struct ConsoleBench {
  host::FakeClock clock;
  host::Machine machine{clock};
  host::PosixDos dos{machine, {}, {}};
  host::VideoMemory video;
  FakeKeyboard keyboard{clock};
  host::AbsentParts absent;
  System sys{Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = keyboard,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = absent.port_opener}};

  void Feed(std::string_view bytes);
  // The characters of count cells from (row, column) as a string.
  std::string Text(int row, int column, int count) const;
  // Fills a row with a character and attribute, straight into video memory.
  void FillRow(int row, char ch, std::uint8_t attr = 0x07);
};

inline const std::uint8_t* Bytes(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

}  // namespace kvt::testing

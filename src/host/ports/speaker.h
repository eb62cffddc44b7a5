// The PC speaker as the system programs it: timer channel 2 (control word
// at 43h, divisor at 42h, low byte then high byte) and port 61h, whose bit
// 0 gates the timer to the speaker and bit 1 turns the speaker on. When
// both bits go on, the tone starts: kvt rings the bell instead of playing
// it (the terminal bell, or the headless beep counter).
#pragma once

#include <cstdint>

#include "host/ports/port_space.h"
#include "host/video/bell.h"

namespace kvt::host {

class Speaker final : public PortDevice {
 public:
  static constexpr std::uint16_t kTimerData = 0x42;
  static constexpr std::uint16_t kTimerControl = 0x43;
  static constexpr std::uint16_t kSpeakerControl = 0x61;

  explicit Speaker(Bell& bell) : bell_(bell) {}

  // Claims 42h-43h and 61h. Returns false when a range is taken.
  bool Map(PortSpace& ports);

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;

  // Channel 2's divisor as last loaded, and the tones started.
  std::uint16_t divisor() const { return divisor_; }
  std::uint64_t tones() const { return tones_; }

 private:
  Bell& bell_;
  std::uint8_t port61_ = 0;
  std::uint8_t control_ = 0;
  std::uint16_t divisor_ = 0;
  bool high_byte_next_ = false;  // the low/high flip-flop of channel 2
  std::uint64_t tones_ = 0;
};

}  // namespace kvt::host

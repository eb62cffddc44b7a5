#include "host/ports/speaker.h"

namespace kvt::host {

namespace {
constexpr std::uint8_t kToneBits = 0x03;  // gate and speaker data
}  // namespace

bool Speaker::Map(PortSpace& ports) {
  if (!ports.Map(kTimerData, kTimerControl, *this)) return false;
  if (ports.Map(kSpeakerControl, kSpeakerControl, *this)) return true;
  ports.Unmap(*this);
  return false;
}

std::uint8_t Speaker::In(std::uint16_t port) {
  if (port == kSpeakerControl) return port61_;
  if (port == kTimerData) {
    // Reads follow the same low/high order as writes.
    bool high = high_byte_next_ && ((control_ >> 4) & 3) == 3;
    if (((control_ >> 4) & 3) == 3) high_byte_next_ = !high_byte_next_;
    return static_cast<std::uint8_t>(high ? divisor_ >> 8 : divisor_);
  }
  return 0xFF;  // the control word cannot be read back
}

void Speaker::Out(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kTimerControl:
      // Only channel 2 reaches the speaker; a control word for it resets
      // the flip-flop (a counter latch command, access bits 0, changes
      // nothing here).
      if ((value >> 6) == 2 && ((value >> 4) & 3) != 0) {
        control_ = value;
        high_byte_next_ = false;
      }
      break;
    case kTimerData:
      switch ((control_ >> 4) & 3) {
        case 1:
          divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
          break;
        case 2:
          divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | value << 8);
          break;
        default:
          if (high_byte_next_) {
            divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | value << 8);
          } else {
            divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
          }
          high_byte_next_ = !high_byte_next_;
          break;
      }
      break;
    case kSpeakerControl: {
      bool was_on = (port61_ & kToneBits) == kToneBits;
      port61_ = value;
      if (!was_on && (value & kToneBits) == kToneBits) {
        ++tones_;
        bell_.Ring();
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace kvt::host

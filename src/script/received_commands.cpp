#include "script/received_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/control_codes.h"
#include "platform/strings.h"
#include "platform/timers.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/received_text.h"
#include "serial/transmit.h"
#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt {

namespace {

// SETINWM: the register, the quarter ("A" to "D") and whether the received
// text is cleared after it is copied.
struct QuarterOperand {
  int reg = 0;
  int quarter = 0;  // 0 for "A"
  bool clear = false;
};

constexpr int kQuarterLength = kScriptBufferSize - 1;
constexpr int kQuarters = 4;

std::optional<QuarterOperand> ParseSetinwm(System& sys) {
  const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
  if (!reg || CurrentByte(sys) != ',') return std::nullopt;
  const std::uint8_t letter = NextByte(sys);
  if (letter < 'A' || letter >= 'A' + kQuarters) return std::nullopt;
  // Only an "R" directly after the letter counts; anything else after it
  // is not looked at.
  return QuarterOperand{*reg, letter - 'A', PeekByte(sys) == 'R'};
}

// Quarter k starts at the (255 k + 1)th character; the register is empty
// when fewer were received.
Outcome RunSetinwm(System& sys, const QuarterOperand& o) {
  const ReceivedText& r = sys.script.received;
  const int from = o.quarter * kQuarterLength;
  const int length = std::clamp(r.count - from, 0, kQuarterLength);
  std::uint8_t* wm = WmRegister(sys, o.reg);
  if (length > 0) std::memcpy(wm, ReceivedChars(r) + from, static_cast<std::size_t>(length));
  wm[length] = 0;
  if (o.clear) ClearReceived(sys);
  return StepDone();
}

// RSINWM: the register, the most bytes of the line (1 to 250) and the
// longest pause between two characters in seconds (at most 255). A value
// from an M register is known only when the command runs: in the check
// pass only a written number is held to its range.
struct RemoteLineOperand {
  int reg = 0;
  std::uint8_t max = 0;
  std::uint8_t pause = 0;
};

constexpr std::uint16_t kMostLineBytes = 250;
constexpr std::uint16_t kMostPause = 255;

// "#" and a number from least to most, or an M register.
std::optional<std::uint16_t> ParseRanged(System& sys, std::uint16_t least, std::uint16_t most) {
  const bool written = PeekByte(sys) == '#';
  const std::optional<std::uint16_t> v = ParseValue(sys);
  if (!v) return std::nullopt;
  if ((written || sys.script.check_mode == 0) && (*v < least || *v > most)) return std::nullopt;
  return v;
}

std::optional<RemoteLineOperand> ParseRsinwm(System& sys) {
  const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
  if (!reg || CurrentByte(sys) != ',') return std::nullopt;
  const std::optional<std::uint16_t> max = ParseRanged(sys, 1, kMostLineBytes);
  if (!max || CurrentByte(sys) != ',') return std::nullopt;
  const std::optional<std::uint16_t> pause = ParseRanged(sys, 0, kMostPause);
  if (!pause || CurrentByte(sys) != 0) return std::nullopt;
  return RemoteLineOperand{*reg, static_cast<std::uint8_t>(*max),
                           static_cast<std::uint8_t>(*pause)};
}

// The line being read, in the text work buffer, and what the remote side
// sees of it.
class RemoteLine {
 public:
  RemoteLine(System& sys, int max) : sys_(sys), max_(max) {}

  // Handles one received byte. Returns true when the line is complete.
  bool Take(std::uint8_t b) {
    if (held_ != 0) return TakeTrail(b);
    if (b == kBs) {
      EraseLast();
      return false;
    }
    if (b == kCr) {
      Store(b);
      return EndLine();
    }
    if (IsLeadByte(sys_, b)) {
      held_ = b;
      return false;
    }
    Store(b);
    SendByte(sys_, b);
    return Full() && EndLine();
  }

  // The line as read so far, zero-terminated, into the register.
  void StoreInto(std::uint8_t* wm) {
    text()[length_] = 0;
    std::memcpy(wm, text(), static_cast<std::size_t>(length_) + 1);
  }

 private:
  std::uint8_t* text() { return sys_.script.text_work.data(); }

  void Store(std::uint8_t b) { text()[length_++] = b; }
  bool Full() const { return length_ >= max_; }

  // CR and LF to the remote side: the line is complete.
  bool EndLine() {
    SendByte(sys_, kCr);
    SendByte(sys_, kLf);
    return true;
  }

  // The byte after a lead byte completes the character, whatever its value.
  // A character that no longer fits is dropped whole.
  bool TakeTrail(std::uint8_t b) {
    const std::uint8_t lead = held_;
    held_ = 0;
    if (length_ + 2 > max_) return false;
    Store(lead);
    Store(b);
    SendByte(sys_, lead);
    SendByte(sys_, b);
    return Full() && EndLine();
  }

  // A double-byte character goes whole; the remote screen loses each of
  // its bytes.
  void EraseLast() {
    if (length_ == 0) return;
    text()[length_] = 0;
    const int erased = ByteClass(sys_, text(), length_ - 1) == ByteKind::kTrail ? 2 : 1;
    length_ -= erased;
    for (int i = 0; i < erased; ++i) {
      SendByte(sys_, kBs);
      SendByte(sys_, ' ');
      SendByte(sys_, kBs);
    }
  }

  System& sys_;
  int max_;
  int length_ = 0;
  std::uint8_t held_ = 0;  // a lead byte waiting for its second byte
};

// Reads the whole line within this one step: the terminal loop does not
// run meanwhile, so nothing received is shown or logged. The time limit
// starts again with every byte; a time-out keeps what was typed.
Outcome RunRsinwm(System& sys, const RemoteLineOperand& o) {
  SecondsTimer& timer = sys.platform.seconds_timer_b;
  const auto restart = [&] {
    PollSecondsTimer(sys, timer);
    StartSecondsTimer(timer, o.pause);
  };
  RemoteLine line(sys, o.max);
  restart();
  for (;;) {
    const std::optional<std::uint8_t> b = ReadReceived(sys);
    if (b) {
      if (line.Take(*b)) break;
      restart();
      continue;
    }
    PollSecondsTimer(sys, timer);
    if (timer.expired == 1) break;
    sys.host.machine.Idle();
  }
  line.StoreInto(WmRegister(sys, o.reg));
  return StepDone();
}

}  // namespace

constinit const CommandHandler kSetinwmHandler =
    MakeHandler<QuarterOperand, ParseSetinwm, RunSetinwm>();
constinit const CommandHandler kRsinwmHandler =
    MakeHandler<RemoteLineOperand, ParseRsinwm, RunRsinwm>();

}  // namespace kvt

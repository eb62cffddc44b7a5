// The keyboard BIOS over the user's terminal: bytes read from the tty
// (already in raw mode; the terminal session sets it) go through the key
// decoder into the BIOS buffer. A machine device: the tty descriptor and
// the lone-ESC deadline end the idle wait.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "host/keyboard/key_decoder.h"
#include "host/keyboard/key_queue.h"
#include "host/keyboard/keyboard_bios.h"
#include "host/machine/machine.h"
#include "host/video/bell.h"

namespace kvt::host {

class TerminalKeyboard final : public KeyboardBios, public Device, private KeySink {
 public:
  // Does not own fd. The bell rings for characters that cannot be typed and
  // when the buffer is full.
  TerminalKeyboard(int fd, Machine& machine, const Cp932Table& table, Bell& bell);

  std::optional<std::uint16_t> PeekKey() override;
  bool KeyWaiting() override {
    machine_.SafePoint();
    return !queue_.empty();
  }
  std::uint16_t ReadKey() override;
  char32_t ForeignCharacter() const override { return foreign_read_; }

  void Poll(Nanos now) override;
  void AddWaits(WaitSet& set) override;

  // The terminal hung up (end of input): no more keys will come.
  bool hung_up() const { return hung_up_; }

 private:
  void Emit(const bios::KeyStroke& stroke) override;
  void Unmappable() override { bell_.Ring(); }
  void Foreign(char32_t c) override;

  int fd_;
  Machine& machine_;
  Bell& bell_;
  KeyDecoder decoder_;
  KeyQueue queue_;
  // The characters of the kForeignKey keys in queue_, oldest first: no more
  // than the queue holds keys.
  std::array<char32_t, KeyQueue::kCapacity> foreign_{};
  int foreign_head_ = 0;
  int foreign_count_ = 0;
  char32_t foreign_read_ = 0;  // the character of the key ReadKey gave last
  bool hung_up_ = false;
  bool waiting_ = false;     // bytes were left in the tty at the last poll
  Nanos waiting_since_ = 0;  // the poll that first left them
};

}  // namespace kvt::host

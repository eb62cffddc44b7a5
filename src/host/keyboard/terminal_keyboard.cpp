#include "host/keyboard/terminal_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace kvt::host {

TerminalKeyboard::TerminalKeyboard(int fd, Machine& machine, const Cp932Table& table, Bell& bell)
    : fd_(fd), machine_(machine), bell_(bell), decoder_(table, *this) {}

std::optional<std::uint16_t> TerminalKeyboard::PeekKey() {
  machine_.SafePoint();
  if (queue_.empty()) return std::nullopt;
  return queue_.front();
}

std::uint16_t TerminalKeyboard::ReadKey() {
  while (!PeekKey()) machine_.Idle();
  machine_.MarkProgress();
  const std::uint16_t key = queue_.Pop();
  foreign_read_ = 0;
  if (key == kForeignKey && foreign_count_ > 0) {
    foreign_read_ = foreign_[foreign_head_];
    foreign_head_ = (foreign_head_ + 1) % KeyQueue::kCapacity;
    --foreign_count_;
  }
  return key;
}

void TerminalKeyboard::Foreign(char32_t c) {
  // The key and its character go in together or not at all.
  if (foreign_count_ == KeyQueue::kCapacity || !queue_.Push(bios::Stroke(kForeignKey))) {
    bell_.Ring();
    return;
  }
  foreign_[(foreign_head_ + foreign_count_) % KeyQueue::kCapacity] = c;
  ++foreign_count_;
}

void TerminalKeyboard::Emit(const bios::KeyStroke& stroke) {
  if (!queue_.Push(stroke)) bell_.Ring();  // as the PC does when its buffer is full
}

void TerminalKeyboard::Poll(Nanos now) {
  if (!hung_up_) {
    pollfd p{fd_, POLLIN, 0};
    bool readable = poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    // Read only what the buffer has room for (a byte gives at most two
    // keys): the rest of a paste waits in the tty instead of being lost.
    std::size_t budget = static_cast<std::size_t>(queue_.room() / 2);
    if (readable && budget > 0) {
      std::uint8_t bytes[16];
      std::size_t asked = budget < sizeof bytes ? budget : sizeof bytes;
      ssize_t n = read(fd_, bytes, asked);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        hung_up_ = true;
        waiting_ = false;
        return;
      }
      // Bytes left in the tty at an earlier poll were there by then: they
      // are fed with that time, so a sequence split by the reads is not
      // taken for a lone ESC however late the system takes it up.
      Nanos arrived = waiting_ ? waiting_since_ : now;
      for (ssize_t i = 0; i < n; ++i) decoder_.Feed(bytes[i], arrived);
      if (n > 0) machine_.MarkProgress();
      readable = n == static_cast<ssize_t>(asked);  // maybe more
    }
    if (readable && !waiting_) waiting_since_ = now;
    waiting_ = readable;
  }
  // A lone ESC is only lone when nothing is left to read behind it.
  if (!waiting_) decoder_.Tick(now);
}

void TerminalKeyboard::AddWaits(WaitSet& set) {
  if (!hung_up_ && queue_.room() >= 2) set.Add(fd_, POLLIN);
  // With bytes left in the tty the ESC deadline means nothing until the
  // system takes keys, which ends the wait anyway.
  if (!waiting_) set.WakeAt(decoder_.deadline());
}

}  // namespace kvt::host

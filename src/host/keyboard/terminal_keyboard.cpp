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
  return queue_.Pop();
}

void TerminalKeyboard::Emit(const bios::KeyStroke& stroke) {
  if (!queue_.Push(stroke)) bell_.Ring();  // as the PC does when its buffer is full
}

void TerminalKeyboard::Poll(Nanos now) {
  decoder_.Tick(now);
  // Read only what the buffer has room for (a byte gives at most two
  // keys): the rest of a paste waits in the tty instead of being lost.
  int budget = queue_.room() / 2;
  if (hung_up_ || budget == 0) return;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  std::uint8_t bytes[16];
  ssize_t n =
      read(fd_, bytes,
           static_cast<std::size_t>(budget) < sizeof bytes ? static_cast<std::size_t>(budget)
                                                           : sizeof bytes);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    hung_up_ = true;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) decoder_.Feed(bytes[i], now);
  if (n > 0) machine_.MarkProgress();
}

void TerminalKeyboard::AddWaits(WaitSet& set) {
  if (!hung_up_ && queue_.room() >= 2) set.Add(fd_, POLLIN);
  set.WakeAt(decoder_.deadline());
}

}  // namespace kvt::host

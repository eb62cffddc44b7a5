/*
 * Filters the DOS command tail in one pass, dropping blanks and ending at the CR; the length byte
 * is tested only for zero.
 */
#include "platform/command_tail.h"

#include "system/system.h"

namespace kvt {

CommandTailResult ReadCommandTail(System& sys, std::span<std::uint8_t> destination, int maximum) {
  std::span<const std::uint8_t, 128> tail = sys.host.dos.CommandTail();
  CommandTailResult out;
  if (tail[0] == 0) return out;
  out.result = 2;
  // The tail's bytes follow its length byte; none lie beyond the record.
  int available = static_cast<int>(tail.size()) - 1;
  int limit = maximum < available ? maximum : available;
  std::size_t stored = 0;
  for (int i = 0; i < limit; ++i) {
    std::uint8_t byte = tail[1 + i];
    if (byte == ' ') continue;
    // Comes before the store, the CR's included: "AB" needs three bytes of room to end with 0.
    if (stored == destination.size()) break;
    destination[stored] = byte;
    if (byte == '\r') {
      out.result = 0;
      break;
    }
    ++stored;
  }
  out.count = static_cast<int>(stored);
  return out;
}

}  // namespace kvt

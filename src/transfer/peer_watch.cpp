#include "transfer/peer_watch.h"

#include "host/uart/uart.h"
#include "system/system.h"

namespace kvt {

namespace {

// About a second of the DOS clock's ticks.
constexpr std::uint8_t kAbsentTicks = 18;

}  // namespace

bool PeerGone(System& sys, PeerWatch& watch) {
  if (sys.host.uart == nullptr) return false;
  const host::Line& line = sys.host.uart->line();
  if (line.Closed()) return true;
  if (!line.PeerAbsent()) {
    watch.seen = true;
    watch.absent_ticks = 0;
    return false;
  }
  if (!watch.seen) return false;
  const std::uint8_t now = sys.host.dos.Time().hundredths;
  if (watch.absent_ticks == 0 || now != watch.hundredths) {
    watch.hundredths = now;
    ++watch.absent_ticks;
  }
  return watch.absent_ticks > kAbsentTicks;
}

}  // namespace kvt

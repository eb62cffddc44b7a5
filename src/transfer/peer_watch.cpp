#include "transfer/peer_watch.h"

#include "core/system.h"
#include "host/uart/uart.h"

namespace kvt {

bool PeerGone(System& sys, PeerWatch& watch) {
  if (sys.host.uart == nullptr) return false;
  const host::Line& line = sys.host.uart->line();
  if (line.Closed()) return true;
  if (!line.PeerAbsent()) {
    watch.seen = true;
    return false;
  }
  return watch.seen;
}

}  // namespace kvt

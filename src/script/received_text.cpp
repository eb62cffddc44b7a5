#include "script/received_text.h"

#include "core/system.h"
#include "platform/timers.h"

namespace kvt {

void AppendReceived(System& sys, std::uint8_t b) {
  ReceivedText& r = sys.script.received;
  if (b == 0) return;
  if (r.count < kReceivedTextMax) {
    r.text[r.count++] = b;
  } else {
    for (int i = 1; i < kReceivedTextMax; ++i) r.text[i - 1] = r.text[i];
    r.text[kReceivedTextMax - 1] = b;
  }
  r.text[r.count] = 0;
  r.new_data = 1;
}

void IdleTickReceived(System& sys) {
  ReceivedText& r = sys.script.received;
  PollIdleStopwatch(sys);
  if (sys.platform.idle_stopwatch.state == 2 && r.new_data == 1) {
    r.new_data = 0;
    r.settled = 1;
  }
}

void ClearReceived(System& sys) {
  ReceivedText& r = sys.script.received;
  r.count = 0;
  r.text[0] = 0;
  r.new_data = 0;
  r.settled = 0;
}

// Not there yet: nothing is ever found.
bool MatchWaitString(System& sys, bool wildcards) {
  (void)sys;
  (void)wildcards;
  return false;
}

}  // namespace kvt

/*
 * Swaps the line settings for plain ones before a binary transfer and puts them back later, and
 * reads the receive ring empty around it. The saved settings and the flow_suspended flag live in
 * the transfer state, which tells the restore whether there is anything to undo.
 */
#include "transfer/flow_suspend.h"

#include "platform/timers.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "transfer/transfer_state.h"

namespace kvt {

namespace {

constexpr std::uint8_t kPlainMode = 0x4C;  // 8 data bits, no parity, 1 stop bit, no XON/XOFF
constexpr std::uint8_t kBaudTopBit = 0x80;
constexpr std::uint8_t kDrainSeconds = 4;

std::uint8_t StartCharacter(const TransferState& t) {
  if (t.protocol == kKindChecksum) return kNak;
  return t.streaming != 0 ? kStartStreaming : kStartCrc;
}

}  // namespace

void SuspendFlowControl(System& sys) {
  TransferState& t = sys.transfer;
  LineSettings& ls = sys.serial.line_settings;
  MaskUartIrq(sys);
  // Suspend once per restore: a second call in a row would save the plain values over the real
  // ones.
  t.saved_mode = ls.mode;
  t.saved_baud_index = ls.baud_index;
  t.saved_hard_flow = ls.hard_flow;
  t.flow_suspended = 1;
  ls.mode = kPlainMode;
  // Only the top bit goes: 0x83 becomes 0x03, and 0x03 stays as it is.
  ls.baud_index = static_cast<std::uint8_t>(ls.baud_index & ~kBaudTopBit);
  ls.hard_flow = 0;
  sys.serial.flow_mode = kFlowNone;
  UnmaskUartIrq(sys);
}

void RestoreFlowControl(System& sys) {
  TransferState& t = sys.transfer;
  if (t.flow_suspended == 0) return;
  LineSettings& ls = sys.serial.line_settings;
  MaskUartIrq(sys);
  ls.mode = t.saved_mode;
  ls.baud_index = t.saved_baud_index;
  ls.hard_flow = t.saved_hard_flow;
  t.flow_suspended = 0;
  // Has to follow the three copies, since the mode is worked out from ls.
  sys.serial.flow_mode = FlowModeFor(ls);
  UnmaskUartIrq(sys);
}

void FlushReceived(System& sys) {
  TransferState& t = sys.transfer;
  const std::uint8_t start = StartCharacter(t);
  // One ring's worth at most: a far side that never stops cannot hold the
  // transfer here.
  for (int i = 0; i < kReceiveRingSize; ++i) {
    const std::optional<std::uint8_t> got = ReadReceived(sys);
    if (!got) break;
    if (*got == start) t.start_seen = 1;
  }
}

void DrainAfterTransfer(System& sys) {
  TransferState& t = sys.transfer;
  SecondsTimer& timer = sys.platform.seconds_timer_a;
  host::Machine& machine = sys.host.machine;
  int stored = 0;
  StartSecondsTimer(timer, kDrainSeconds);
  for (;;) {
    bool took = false;
    // The bound brings control back to the timer poll even when bytes arrive as fast as they are
    // read.
    for (int i = 0; i < kReceiveRingSize; ++i) {
      const std::optional<std::uint8_t> got = ReadReceived(sys);
      if (!got) break;
      // Reading goes on once kLongData bytes are stored, so the closing zero lands at index
      // kLongData at the latest.
      if (stored < kLongData) t.block_buffer[stored++] = *got;
      took = true;
    }
    if (took) machine.MarkProgress();
    PollSecondsTimer(sys, timer);
    if (timer.expired != 0) break;
    KickTransmitter(sys);
    machine.Idle();
  }
  t.block_buffer[stored] = 0;
}

}  // namespace kvt

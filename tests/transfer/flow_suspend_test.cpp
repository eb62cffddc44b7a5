/*
 * Checks what a file transfer does to the serial line around its blocks. Flow control is suspended
 * so that XOFF counts as data and RTS stays up, then restored to the configured settings. Flushing
 * drops the waiting input but notes the receiver's start character, and draining collects late
 * text into the block buffer for a few seconds. Each test feeds a fake line through the real
 * driver and looks at the driver state, the bytes sent and the bytes left to read.
 */
#include "transfer/flow_suspend.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/timers.h"
#include "serial/serial_fixture.h"
#include "serial/transmit.h"
#include "transfer/transfer_state.h"

namespace kvt {
namespace {

// Letters only, so the data never contains XON or XOFF and cannot trigger flow control by itself.
std::string Pattern(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  return bytes;
}

// Reads up to the first zero byte, so it depends on the drain having ended its text.
std::string Drained(const TransferState& t) {
  return reinterpret_cast<const char*>(t.block_buffer.data());
}

TEST(FlowSuspend, XoffIsDataWhileSuspendedAndStopsTheLineAgainAfter) {
  SerialRig rig;
  ASSERT_TRUE(rig.Apply("XY"));
  const LineSettings configured = rig.sys.serial.line_settings;
  ASSERT_EQ(rig.sys.serial.flow_mode, kFlowXonXoff);

  SuspendFlowControl(rig.sys);
  EXPECT_EQ(rig.sys.serial.flow_mode, kFlowNone);
  EXPECT_EQ(rig.sys.serial.line_settings.mode, 0x4C);
  // Forgets what was sent before, so the text compared below holds just the bytes of this test.
  rig.line.ClearRecord();
  // The literal is split because a hex escape takes all hex digits that follow: "\x13b" would be
  // one escape, not XOFF and 'b'.
  rig.Receive(
      "a\x13"
      "b");
  EXPECT_EQ(rig.sys.serial.transmit_allowed, 1);
  SendByte(rig.sys, 'q');
  rig.Poll();
  EXPECT_EQ(rig.line.SentText(), "q");
  EXPECT_EQ(rig.ReadAll(),
            "a\x13"
            "b");

  RestoreFlowControl(rig.sys);
  EXPECT_EQ(rig.sys.serial.flow_mode, kFlowXonXoff);
  EXPECT_EQ(rig.sys.serial.line_settings.mode, configured.mode);
  EXPECT_EQ(rig.sys.serial.line_settings.baud_index, configured.baud_index);
  EXPECT_EQ(rig.sys.serial.line_settings.hard_flow, configured.hard_flow);
  rig.Receive("c\x13");
  // With flow control back, the driver keeps the XOFF to itself: just "c" can be read, and sending
  // is stopped.
  EXPECT_EQ(rig.ReadAll(), "c");
  EXPECT_EQ(rig.sys.serial.transmit_allowed, 0);
  SendByte(rig.sys, 'r');
  rig.Poll();
  // The 'r' is held back, so the record still shows the earlier "q" alone.
  EXPECT_EQ(rig.line.SentText(), "q");
}

TEST(FlowSuspend, RtsStaysUpWhileSuspendedAndHardFlowComesBack) {
  SerialRig rig;
  ASSERT_TRUE(rig.Apply("XH"));
  ASSERT_EQ(rig.sys.serial.flow_mode, kFlowRtsCts);
  // The top bit of the baud byte is cleared while suspended and comes back.
  rig.sys.serial.line_settings.baud_index |= 0x80;
  const std::uint8_t baud = rig.sys.serial.line_settings.baud_index;

  SuspendFlowControl(rig.sys);
  EXPECT_EQ(rig.sys.serial.line_settings.hard_flow, 0);
  EXPECT_EQ(rig.sys.serial.line_settings.baud_index, baud & 0x7F);
  // 1100 bytes are enough to lower RTS when hardware flow control is on, as the same amount shows
  // after the restore. Here RTS must stay up and no byte may be lost.
  rig.Receive(Pattern(1100));
  EXPECT_TRUE(rig.line.rts());
  EXPECT_EQ(rig.ReadAll(), Pattern(1100));

  RestoreFlowControl(rig.sys);
  EXPECT_EQ(rig.sys.serial.flow_mode, kFlowRtsCts);
  EXPECT_EQ(rig.sys.serial.line_settings.hard_flow, 1);
  EXPECT_EQ(rig.sys.serial.line_settings.baud_index, baud);
  // ReadAll emptied the receive buffer above, so these bytes alone must bring RTS down.
  rig.Receive(Pattern(1100));
  EXPECT_FALSE(rig.line.rts());
}

TEST(FlowSuspend, RestoreWithoutASuspendChangesNothing) {
  SerialRig rig;
  ASSERT_TRUE(rig.Apply("XY"));
  SuspendFlowControl(rig.sys);
  RestoreFlowControl(rig.sys);
  // Settings changed after the transfer are not overwritten by a second
  // restore.
  ASSERT_TRUE(rig.Apply("XN"));
  RestoreFlowControl(rig.sys);
  EXPECT_EQ(rig.sys.serial.flow_mode, kFlowNone);
  EXPECT_EQ(rig.sys.serial.line_settings.mode & 0x01, 0);
}

// The protocol and streaming flag choose the start character to look for; waiting is the input
// already received, and start_seen the flag expected after the flush.
struct FlushCase {
  const char* name;
  std::uint8_t kind;
  std::uint8_t streaming;
  const char* waiting;
  std::uint8_t start_seen;
};

TEST(FlushReceived, DropsWhatWaitsAndNotesTheProtocolsStartCharacter) {
  const FlushCase cases[] = {
      {.name = "NAK for checksum blocks",
       .kind = kKindChecksum,
       .streaming = 0,
       .waiting = "xx\x15y",
       .start_seen = 1},
      {.name = "C is not the checksum start",
       .kind = kKindChecksum,
       .streaming = 0,
       .waiting = "C",
       .start_seen = 0},
      {.name = "C for CRC blocks",
       .kind = kKindCrc,
       .streaming = 0,
       .waiting = "noise C",
       .start_seen = 1},
      {.name = "NAK is not the CRC start",
       .kind = kKind1k,
       .streaming = 0,
       .waiting = "\x15",
       .start_seen = 0},
      {.name = "G when streaming",
       .kind = kKindCrc,
       .streaming = 1,
       .waiting = "G",
       .start_seen = 1},
      {.name = "C is not the streaming start",
       .kind = kKindCrc,
       .streaming = 1,
       .waiting = "C",
       .start_seen = 0},
      {.name = "nothing waiting", .kind = kKindCrc, .streaming = 0, .waiting = "", .start_seen = 0},
  };
  for (const FlushCase& c : cases) {
    SerialRig rig;
    rig.sys.transfer.protocol = c.kind;
    rig.sys.transfer.streaming = c.streaming;
    // Cleared first, so a 1 afterwards can come only from the flush.
    rig.sys.transfer.start_seen = 0;
    rig.Receive(c.waiting);
    FlushReceived(rig.sys);
    EXPECT_EQ(rig.sys.transfer.start_seen, c.start_seen) << c.name;
    // The input is dropped whether or not a start character was in it.
    EXPECT_EQ(rig.ReadAll(), "") << c.name;
  }
}

TEST(DrainAfterTransfer, CollectsFourSecondsAndKeepsTheFirst1024Bytes) {
  SerialRig rig;
  const host::Nanos start = rig.clock.Peek();
  // 1500 bytes over the first three seconds, then one more after the
  // collection has ended.
  rig.line.Arrive(start + 200 * host::kMilli, Pattern(700));
  rig.line.Arrive(start + 1500 * host::kMilli, Pattern(500));
  rig.line.Arrive(start + 2800 * host::kMilli, Pattern(300));
  rig.line.Arrive(start + 6 * host::kSecond, "late");
  // A nonzero fill, so the zero that ends the text has to be written by the drain.
  rig.sys.transfer.block_buffer.fill(0xEE);
  // The transfer has polled the timer up to its end, so the timer knows
  // the current second and four counts take three to four seconds.
  PollSecondsTimer(rig.sys, rig.sys.platform.seconds_timer_a);

  DrainAfterTransfer(rig.sys);

  const host::Nanos took = rig.clock.Peek() - start;
  EXPECT_GE(took, 3 * host::kSecond);
  // The extra 100 ms leave room for the last polling turn past the fourth second.
  EXPECT_LE(took, 4 * host::kSecond + 100 * host::kMilli);
  const std::string all = Pattern(700) + Pattern(500) + Pattern(300);
  // 1024 bytes are the first 700 and 324 of the next 500; the remaining 476 are discarded.
  EXPECT_EQ(Drained(rig.sys.transfer), all.substr(0, 1024));
  // The bytes past the 1024th were read and dropped, not left waiting.
  EXPECT_EQ(rig.ReadAll(), "");
  // The bytes due at six seconds are still on the line, so the drain did not wait for them.
  EXPECT_EQ(rig.line.waiting(), 4u);  // "late"
}

TEST(DrainAfterTransfer, NothingArrivingLeavesAnEmptyText) {
  SerialRig rig;
  rig.sys.transfer.block_buffer.fill(0xEE);
  DrainAfterTransfer(rig.sys);
  EXPECT_EQ(rig.sys.transfer.block_buffer[0], 0);
}

}  // namespace
}  // namespace kvt

// The line around a binary transfer: flow control is switched off while it
// runs, so XON, XOFF and the ring level no longer steer the line and those
// bytes arrive as data; stale received bytes are thrown away before a start
// character; after a failure whatever the far side still sends is collected
// for four seconds so it can be shown.
#pragma once

namespace kvt {

struct System;

// Saves the mode byte, the baud byte and the hard-flow flag, then sets 8N1
// without XON/XOFF, clears the baud byte's top bit and hard flow, and sets
// the receive handler's flow mode to none, with the UART's interrupt
// masked meanwhile. The UART is not programmed again.
void SuspendFlowControl(System& sys);
// Puts the three saved values back and derives the flow mode from them.
// Does nothing when flow control is not suspended.
void RestoreFlowControl(System& sys);

// Reads and drops every byte waiting in the receive ring; sets start_seen
// when one of them is the protocol's start character (NAK for kind 1, "G"
// when streaming, "C" otherwise).
void FlushReceived(System& sys);

// Collects what arrives for four seconds into the block buffer (the first
// 1024 bytes; the rest is read and dropped) and ends the text with a zero.
void DrainAfterTransfer(System& sys);

}  // namespace kvt

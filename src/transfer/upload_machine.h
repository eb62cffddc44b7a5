// The send machine of a binary upload: each block is offered to the
// receiver when it asks for it (NAK, "C", "G") or when the previous one
// was acknowledged, and sent again on a further request; the file ends
// with EOT, and a YMODEM batch with the empty block 0. YMODEM-G streams
// its data blocks without waiting, looking at the keyboard and at one
// received byte between blocks.
#pragma once

#include "transfer/upload_state.h"

namespace kvt {

struct System;

// Builds the next block and sends it at once when start_now says so (or
// the YMODEM-G receiver has asked for the data); otherwise it waits for
// the receiver's request under the response limit. Returns kRunning, or how
// the upload ends.
UploadEnd OfferNextBlock(System& sys, UploadState& u);

// Turns of the upload until it ends: the keyboard (ESC gives up), one
// received byte, the response limit. Returns how it ended, never kRunning.
UploadEnd WaitForResponses(System& sys, UploadState& u);

}  // namespace kvt

// The blocks of a binary upload as they are built in the block buffer:
// YMODEM block 0 around the header text, the data blocks read from the
// file in the transfer slot, the lone EOT when the file ended where the
// previous block ended, and the empty block 0 that closes a YMODEM batch.
#pragma once

#include "transfer/upload_state.h"

namespace kvt {

struct System;

// Opens the file named in the file-name buffer for reading into the
// transfer slot. Returns 0, or 1 when it cannot be opened.
int OpenUploadFile(System& sys);

// Builds the next block by the kind in the protocol field: block 0 in
// batch phase 1, else the next data of the file in one read of a block's
// data size. A short read ends the file: it is closed, the rest of the
// block is zero fill and the block is the last; a read that finds nothing
// builds no block and leaves the lone EOT instead (the block number and
// the blocks count put back). The check value follows the data and the
// data size is counted. Returns kFileError (the file closed) when the read
// fails, else kRunning.
UploadEnd BuildUploadBlock(System& sys, UploadState& u);

// The empty block 0 that ends a YMODEM batch: SOH, block number 0, its
// complement, 128 zero bytes and their CRC.
void BuildEmptyHeaderBlock(System& sys);

// Every byte of the built block to the line, unchanged.
void SendBuiltBlock(System& sys);

}  // namespace kvt

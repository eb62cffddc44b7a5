// The capture of received data into the log file (slot 1) and the script's
// download file (slot 2). Received bytes are kept in a fixed buffer per
// file and go to DOS in one write when the buffer is full, when the line
// falls quiet and when the file is closed, so a flood costs a write per
// buffer instead of one per byte. Whoever else writes to a capture file
// (the script's line writer) flushes it first so the bytes keep their
// order, and every close of a capture file goes through CloseCapture.
//
// A write that fails or falls short closes that file and clears its bit of
// log_open, and a notice tells the user which file closed and why: what
// reached the file stays as it was, and reception goes on.
#pragma once

#include <cstdint>

#include "transfer/log_capture_state.h"

namespace kvt {

struct System;

enum class CaptureFile : std::uint8_t {
  kLog,       // slot 1, bit kLogFileOpen
  kDownload,  // slot 2, bit kDownloadFileOpen
};

enum class CaptureOpen : std::uint8_t {
  // Appended to: at the end, over a last byte 1Ah; created when it cannot
  // be opened.
  kAppend,
  // Created empty.
  kTruncate,
};

// Closes the file's previous file first, then opens the name for capture.
// Returns 0 with the file's bit of log_open set, or 1 with the bit cleared
// and the slot closed.
int OpenCapture(System& sys, CaptureFile file, const std::uint8_t* name, CaptureOpen how);

// Opens the name into the slot for reading and writing positioned for
// appending: at its end, or on its last byte when that is 1Ah, so the
// next write overwrites it; a name that cannot be opened is created
// empty. Returns 0, or 1 with the slot closed.
int OpenForAppend(System& sys, int slot, const std::uint8_t* name);

// Keeps one received byte for the file; the caller checked its bit.
inline void CaptureByte(System& sys, CaptureFile file, std::uint8_t b);

// Writes what the file's buffer holds. Returns 0 when it was written or
// there was nothing to write, 1 when the write failed or fell short: the
// file is then closed and its bit cleared.
int FlushCapture(System& sys, CaptureFile file);
// Flushes both files when they hold anything: the receive path's idle.
inline void FlushCaptures(System& sys);

// Flushes, then closes the file when its slot is open, and clears its bit
// of log_open. Returns 0, or 1 when the flush or the close failed.
int CloseCapture(System& sys, CaptureFile file);

}  // namespace kvt

// Called for every received byte while a capture file is open: inline.
#include "platform/file_slots.h"
#include "system/system.h"

namespace kvt {

inline CaptureBuffer& CaptureBufferOf(System& sys, CaptureFile file) {
  return file == CaptureFile::kLog ? sys.log_capture.log : sys.log_capture.download;
}

inline int CaptureSlot(CaptureFile file) {
  return file == CaptureFile::kLog ? kSlotLog : kSlotDownload;
}

inline void CaptureByte(System& sys, CaptureFile file, std::uint8_t b) {
  CaptureBuffer& buffer = CaptureBufferOf(sys, file);
  buffer.bytes[buffer.count++] = b;
  if (buffer.count == kCaptureBufferSize) FlushCapture(sys, file);
}

inline void FlushCaptures(System& sys) {
  if (sys.log_capture.log.count != 0) FlushCapture(sys, CaptureFile::kLog);
  if (sys.log_capture.download.count != 0) FlushCapture(sys, CaptureFile::kDownload);
}

}  // namespace kvt

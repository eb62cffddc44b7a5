// The receive machine of the binary download, shared by its loop
// (binary_download.cpp) and its block steps (download_block.cpp): where
// the download stands and what it keeps beside the transfer state while
// it runs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "transfer/peer_watch.h"

namespace kvt {

struct System;

// The inactivity limit, seconds: a sender silent this long gets the start
// character again, or a NAK.
inline constexpr std::uint8_t kInactivitySeconds = 10;

enum class DownloadStage : std::uint8_t {
  kReceiving,   // waiting for a block or taking its bytes
  kEnded,       // over: the common end closes the window and the file
  kOpenFailed,  // over: the file could not be opened, that path has ended it
};

// Why the download ended: what its outcome tells the user.
enum class DownloadEnd : std::uint8_t {
  kFileComplete,     // the file's EOT was taken (a batch: its empty block 0 after a file)
  kNoFile,           // a batch ended before any file
  kCancelled,        // ESC
  kNameRefused,      // a name no file here may have, or one kvt reads itself
  kNameTooLong,      // block 0's name fills the block without its end
  kNamedLikeBackup,  // the file is called NAME.KBK: moving it aside would delete it
  kNotMovedAside,    // the old file or its old backup could not be moved
  kCreateFailed,     // the file could not be created new
  kTooManyErrors,    // the retry limit, the last a rejected block
  kTimedOut,         // the retry limit, the last a timeout; or a streaming sender stopped
  kTooManyRepeats,   // the duplicate limit
  kOutOfStep,        // a block number neither expected nor the last one
  kSenderCancelled,  // CAN CAN from the sender
  kSenderGone,       // the line says the sender has left
  kDataError,        // YMODEM-G: a damaged block
  kWriteFailed,      // the file took fewer bytes than the block held
  kBeyondLength,     // a block after the length block 0 announced was reached
  kShort,            // the file ended before the length block 0 announced
};

struct DownloadRun {
  DownloadStage stage = DownloadStage::kReceiving;
  DownloadEnd end = DownloadEnd::kFileComplete;
  // 1 for XMODEM and YMODEM data, 0 while block 0 is awaited.
  std::uint8_t expected_block = 1;
  // Consecutive looks at the receive ring that found nothing.
  std::uint8_t idle_polls = 0;
  // ESC came while a block was arriving: the download stops after it.
  bool cancel_requested = false;
  // A whole block, good or bad, came since the last start character.
  bool block_seen = false;
  // A YMODEM-G block of this file failed its checks: it is deleted at its end.
  bool damaged_file = false;
  // The download ends on a message at the state row: it stays a moment
  // before the window closes, so the user can read it.
  bool hold_message = false;
  // The block began with EOT: it ends the file once the line has stayed
  // quiet after it, and is an ordinary (bad) block when more bytes follow.
  bool eot_pending = false;
  // Clock ticks seen, and the hundredths last read, since that EOT.
  std::uint8_t eot_quiet_ticks = 0;
  std::uint8_t eot_hundredths = 0;
  // The whole-block size of the block kind in use.
  std::uint16_t whole_block = 0;
  // The file's EOT came before its announced length and was refused: the
  // file is incomplete however the download ends now.
  bool eot_refused = false;
  // Files of a batch taken whole.
  std::uint16_t files_taken = 0;
  PeerWatch peer;
  // The host's words for the file operation that failed, kept from the
  // moment it failed.
  std::array<char, 64> failure{};
  std::uint8_t failure_size = 0;

  std::string_view Failure() const { return {failure.data(), failure_size}; }
};

// The download is over, for the reason given.
inline void EndDownloadAs(DownloadRun& run, DownloadEnd why) {
  run.stage = DownloadStage::kEnded;
  run.end = why;
}

// The start character: NAK for checksum blocks; "G" when streaming, else
// "C", after an ACK for block 0 in batch phase 2. Throws away what waits,
// empties the block buffer and starts the inactivity limit.
void SendStartCharacter(System& sys, DownloadRun& run);
// The file name, the blocks count and the error count on their rows.
void ShowFileRows(System& sys);
// Four CAN: the sender stops at once.
void SendCancel(System& sys);
// Four CAN, "discontinued" at the state row, the end.
void CancelDownload(System& sys, DownloadRun& run);
// The steps of a whole block in the buffer.
void TakeCompleteBlock(System& sys, DownloadRun& run);
// A timeout (timed_out) or a rejected block: the start character again, or
// a NAK.
void RetryBlock(System& sys, DownloadRun& run, bool timed_out);
// True when the file has a length from block 0 and has not reached it.
bool FileEndsShort(const System& sys);
// An EOT that cannot end the file as whole (a damaged YMODEM-G file, or
// one short of its length): NAK, or four CAN and the end.
void RefuseEot(System& sys, DownloadRun& run);
// Keeps the host's words for the file operation that just failed.
void KeepFailure(System& sys, DownloadRun& run);
// After the window has closed: the outcome of the download as it ended, as
// a notice (a batch's complete files have told theirs as they ended).
// phase: the batch phase the download ended in; before a file's block 0
// the outcome names no file.
void ReportDownloadEnd(System& sys, const DownloadRun& run, std::uint8_t phase);
// The end of a YMODEM file: dated, closed (deleted when damaged), and the
// next block 0 asked for.
void EndYmodemFile(System& sys, DownloadRun& run);
// Opens the file named in the file-name buffer; on failure runs the
// failure's own end and sets the stage to kOpenFailed. Returns true when
// the file is open.
bool OpenFileOrGiveUp(System& sys, DownloadRun& run);

}  // namespace kvt

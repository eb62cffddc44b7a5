// The receive machine of the binary download, shared by its loop
// (binary_download.cpp) and its block steps (download_block.cpp): where
// the download stands and what it keeps beside the transfer state while
// it runs.
#pragma once

#include <cstdint>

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

struct DownloadRun {
  DownloadStage stage = DownloadStage::kReceiving;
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
  // The whole-block size of the block kind in use.
  std::uint16_t whole_block = 0;
  PeerWatch peer;
};

// The start character: NAK for checksum blocks; "G" when streaming, else
// "C", after an ACK for block 0 in batch phase 2. Throws away what waits,
// empties the block buffer and starts the inactivity limit.
void SendStartCharacter(System& sys, DownloadRun& run);
// The file name, the blocks count and the error count on their rows.
void ShowFileRows(System& sys);
// Four CAN, "discontinued" at the state row, the end.
void CancelDownload(System& sys, DownloadRun& run);
// The steps of a whole block in the buffer.
void TakeCompleteBlock(System& sys, DownloadRun& run);
// A timeout or a rejected block: the start character again, or a NAK.
void RetryBlock(System& sys, DownloadRun& run);
// The end of a YMODEM file: dated, closed (deleted when damaged), and the
// next block 0 asked for.
void EndYmodemFile(System& sys, DownloadRun& run);
// Opens the file named in the file-name buffer; on failure runs the
// failure's own end and sets the stage to kOpenFailed. Returns true when
// the file is open.
bool OpenFileOrGiveUp(System& sys, DownloadRun& run);

}  // namespace kvt

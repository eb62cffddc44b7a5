// The status window of a binary transfer (TransferStatusWindow): a framed
// window over rows 3 to 15 and columns 5 to 64 titled with the protocol,
// labels at column 6 and values written in place at column 15, or just
// after the labels that reach past it (column 17):
//   row 4  "file name: "   the file name
//   row 5  "blocks   : "   blocks count (and "Number of blocks: " and the
//                           total at column 30)
//   row 6  "error    : "   error count, " | blocks No. error: " and the
//                           duplicate count when show_duplicates is set
//   row 7  "state    : "   the state messages below
//   row 8  "data   : "     the byte count; "/ " and the announced length at
//                           column 23 in YMODEM downloads
//   row 13 " Binary download   " or " Binary upload     "
//   row 14 "[ESC] = work discontinuance"
// The cursor is hidden while the window is shown.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

enum class TransferDirection : std::uint8_t { kDownload, kUpload };

inline constexpr const char* kDownloadTitle = " Binary download   ";
inline constexpr const char* kUploadTitle = " Binary upload     ";

// The state messages, shown at row 7.
inline constexpr std::uint8_t kWorkDiscontinued[] =
    "\x1b[33mbinary file work is discontinued \x1b[m";
inline constexpr std::uint8_t kDiscontinuanceSelected[] =
    "\x1b[32mThe work discontinuance was selected\x1b[m";
inline constexpr std::uint8_t kFileAbnormality[] =
    "\x1b[31mAbnormality occurred operation to file\x1b[m";
inline constexpr std::uint8_t kDataError[] = "\x1b[31mData error\x1b[m";

// Draws the window over the screen the caller saved, titled by the
// transfer state (the block kind; "Y" when a batch phase is set, "G" when
// streaming), with its labels; hides the cursor.
void OpenTransferStatusWindow(System& sys, TransferDirection direction);
// Puts the saved screen back and shows the cursor again.
void CloseTransferStatusWindow(System& sys);

void ShowTransferFileName(System& sys);
void ShowBlocksCount(System& sys);
void ShowTotalBlocks(System& sys, std::uint16_t total);
void ShowErrorCount(System& sys);
void ShowTransferState(System& sys, const std::uint8_t* message);
void ShowByteCount(System& sys);
void ShowAnnouncedLength(System& sys);

}  // namespace kvt

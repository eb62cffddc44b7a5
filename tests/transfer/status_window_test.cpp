/*
 * Checks what the transfer status window draws, by opening it on a dialog bench's screen, changing
 * the transfer state and comparing cells. Open sets the protocol fields and draws the window. The
 * Show calls that take no value read b.sys.transfer or the current file name, so a test fills
 * those in first. At counts rows and columns from 1 but b.Attr counts from 0, so the corner at row
 * 3, column 5 is Attr(2, 4).
 */
#include "transfer/status_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/screen.h"
#include "transfer/transfer_state.h"
#include "widgets/dialog_bench.h"
#include "widgets/screen_save.h"

namespace kvt {
namespace {

using testing::DialogBench;

struct StatusWindowTest : ::testing::Test {
  DialogBench b;

  // The protocol fields are set before the window opens, because its title is drawn from them.
  // SaveScreen also runs first, while the window is not yet on the screen.
  void Open(std::uint8_t kind, std::uint8_t batch_phase = kBatchNone, std::uint8_t streaming = 0,
            TransferDirection direction = TransferDirection::kDownload) {
    b.sys.transfer.protocol = kind;
    b.sys.transfer.batch_phase = batch_phase;
    b.sys.transfer.streaming = streaming;
    SaveScreen(b.sys);
    OpenTransferStatusWindow(b.sys, direction);
  }
  // count cells from (row, column), counted from 1 as the window's places.
  std::string At(int row, int column, int count) const {
    return b.Text(row - 1, column - 1, count);
  }
  void SetName(const char* name) {
    CurrentFileName& f = b.sys.platform.current_file_name;
    f.length = static_cast<std::uint8_t>(std::strlen(name));
    // The extra byte copies the terminating NUL, so the name is right both by its length and as a
    // C string.
    std::memcpy(f.name.data(), name, f.length + 1);
  }
};

struct TitleCase {
  std::uint8_t kind;
  std::uint8_t batch_phase;
  std::uint8_t streaming;
  // Exactly 27 characters, the width the test reads; a shorter title would need padding.
  const char* title;
};

TEST_F(StatusWindowTest, TitleNamesTheBlockKindAndTheBatchProtocol) {
  const TitleCase cases[] = {
      {.kind = kKindChecksum,
       .batch_phase = 0,
       .streaming = 0,
       .title = " XMODEM | 128  byte dataSUM"},
      {.kind = kKindCrc, .batch_phase = 0, .streaming = 0, .title = " XMODEM | 128  byte dataCRC"},
      {.kind = kKind1k, .batch_phase = 0, .streaming = 0, .title = " XMODEM | 1024 byte dataCRC"},
      // A YMODEM download starts on block 0 with 128-byte blocks, an upload
      // with the 1024-byte kind: both show the YMODEM line.
      {.kind = kKindCrc,
       .batch_phase = kBatchHeader,
       .streaming = 0,
       .title = " YMODEM | 1024 byte dataCRC"},
      {.kind = kKind1k,
       .batch_phase = kBatchHeader,
       .streaming = 0,
       .title = " YMODEM | 1024 byte dataCRC"},
      {.kind = kKind1k,
       .batch_phase = kBatchData,
       .streaming = 0,
       .title = " YMODEM | 1024 byte dataCRC"},
      {.kind = kKindCrc,
       .batch_phase = kBatchHeader,
       .streaming = 1,
       .title = " YMODEMG| 1024 byte dataCRC"},
  };
  for (const TitleCase& c : cases) {
    Open(c.kind, c.batch_phase, c.streaming);
    // Rows 3 to 15, columns 5 to 64; the title on the top frame from its
    // left corner.
    EXPECT_EQ(At(3, 5, 27), c.title);
    // The rest of the top frame: 5 + 27 = 32, and 33 cells from there reach column 64, the right
    // corner.
    EXPECT_EQ(At(3, 5 + 27, 33), std::string(33, ' ')) << c.title;
    CloseTransferStatusWindow(b.sys);
  }
}

TEST_F(StatusWindowTest, LabelsFrameAndDirection) {
  // Gives the screen text around the window, so a window drawn one row too far down would leave
  // blanks in row 16.
  b.FillTerminal();
  Open(kKindCrc);
  // Eleven cells from column 6 end at 16, so these values start at column 17; the data label has
  // nine, so its value starts at 15.
  EXPECT_EQ(At(4, 6, 11), "file name: ");
  EXPECT_EQ(At(5, 6, 11), "blocks   : ");
  EXPECT_EQ(At(6, 6, 11), "error    : ");
  EXPECT_EQ(At(7, 6, 11), "state    : ");
  EXPECT_EQ(At(8, 6, 9), "data   : ");
  EXPECT_EQ(At(13, 6, 19), " Binary download   ");
  EXPECT_EQ(At(14, 6, 27), "[ESC] = work discontinuance");
  EXPECT_TRUE(b.sys.console.cursor_hidden);
  // The frame is the rectangle's edge; what lies outside it is untouched.
  const std::uint8_t frame = b.Attr(2, 4);
  // Counted from 0, this is the bottom right corner, row 15, column 64; the next check takes row
  // 9, column 6, just inside the left edge.
  EXPECT_EQ(b.Attr(14, 63), frame);
  EXPECT_NE(b.Attr(8, 5), frame);
  EXPECT_EQ(At(16, 5, 60), b.Text(15, 4, 60));
  EXPECT_NE(At(16, 5, 60), std::string(60, ' '));
  CloseTransferStatusWindow(b.sys);

  Open(kKindCrc, kBatchNone, 0, TransferDirection::kUpload);
  EXPECT_EQ(At(13, 6, 19), " Binary upload     ");
  CloseTransferStatusWindow(b.sys);
}

TEST_F(StatusWindowTest, CloseGivesTheScreenBackAndShowsTheCursor) {
  b.FillTerminal();
  const testing::ScreenSnapshot before = b.Snapshot();
  Open(kKind1k);
  // A name and a message are written before the close, so the screen must come back from a window
  // that was used, not just opened.
  SetName("REPORT.TXT");
  ShowTransferFileName(b.sys);
  ShowTransferState(b.sys, kDataError);
  CloseTransferStatusWindow(b.sys);
  testing::ExpectSameScreen(before, b.Snapshot());
  EXPECT_FALSE(b.sys.console.cursor_hidden);
}

TEST_F(StatusWindowTest, ValuesStandAtTheirColumnsWithoutLeadingZeros) {
  Open(kKind1k, kBatchNone, 0, TransferDirection::kUpload);
  TransferState& t = b.sys.transfer;
  SetName("A.TXT");
  t.blocks_count = 0;
  t.error_count = 0;
  t.duplicate_count = 0;
  t.byte_count = {};
  ShowTransferFileName(b.sys);
  ShowBlocksCount(b.sys);
  ShowErrorCount(b.sys);
  ShowByteCount(b.sys);
  EXPECT_EQ(At(4, 17, 6), "A.TXT ");
  EXPECT_EQ(At(5, 17, 2), "0 ");
  EXPECT_EQ(At(6, 17, 23), "0 | blocks No. error: 0");
  EXPECT_EQ(At(8, 15, 2), "0 ");
  // The values leave their labels whole.
  EXPECT_EQ(At(4, 6, 11), "file name: ");
  EXPECT_EQ(At(5, 6, 11), "blocks   : ");
  EXPECT_EQ(At(6, 6, 11), "error    : ");
  EXPECT_EQ(At(8, 6, 9), "data   : ");

  // Five digits fill columns 17 to 21, which stays clear of the total at column 30.
  t.blocks_count = 65535;
  t.error_count = 10;
  t.duplicate_count = 7;
  // The first part counts ten thousands and the second is the rest: 12 * 10000 + 345 = 120345. The
  // rest needs its inner zero, 0345, though the whole number shows no leading ones.
  t.byte_count = {12, 345};
  ShowBlocksCount(b.sys);
  ShowTotalBlocks(b.sys, 40);
  ShowErrorCount(b.sys);
  ShowByteCount(b.sys);
  EXPECT_EQ(At(5, 17, 6), "65535 ");
  EXPECT_EQ(At(5, 30, 21), "Number of blocks: 40 ");
  EXPECT_EQ(At(6, 17, 25), "10 | blocks No. error: 7 ");
  EXPECT_EQ(At(8, 15, 7), "120345 ");

  // Five bytes are the four digits and their NUL; the announced length is held as text, not as a
  // number.
  std::memcpy(t.length_text.data(), "1500", 5);
  ShowAnnouncedLength(b.sys);
  EXPECT_EQ(At(8, 23, 7), "/ 1500 ");
  EXPECT_EQ(At(8, 15, 6), "120345");
  CloseTransferStatusWindow(b.sys);
}

TEST_F(StatusWindowTest, DuplicateCountIsLeftOutWhenSwitchedOff) {
  Open(kKind1k, kBatchNone, 0, TransferDirection::kUpload);
  b.sys.transfer.show_duplicates = 0;
  b.sys.transfer.error_count = 3;
  ShowErrorCount(b.sys);
  // With the count switched on, these ten cells would read "3 | blocks".
  EXPECT_EQ(At(6, 17, 10), "3         ");
  CloseTransferStatusWindow(b.sys);
}

TEST_F(StatusWindowTest, AShorterValueLeavesNothingOfALongerOne) {
  Open(kKind1k, kBatchHeader, 1);
  TransferState& t = b.sys.transfer;
  // A batch starts its byte count again at each file while the window
  // stays open.
  t.byte_count = {1048, 5760};
  ShowByteCount(b.sys);
  // Eight digits fill columns 15 to 22, right up to the slash of the announced length at column
  // 23.
  EXPECT_EQ(At(8, 15, 8), "10485760");
  t.byte_count = {0, 1024};
  ShowByteCount(b.sys);
  EXPECT_EQ(At(8, 15, 8), "1024    ");

  t.error_count = 10;
  t.duplicate_count = 10;
  ShowErrorCount(b.sys);
  t.error_count = 0;
  t.duplicate_count = 0;
  ShowErrorCount(b.sys);
  // The longer line took 25 cells and this one takes 23, so two old cells must be blanked; the
  // 26th lies just past both.
  EXPECT_EQ(At(6, 17, 26), "0 | blocks No. error: 0   ");

  SetName("VERYLONG.BIN");
  ShowTransferFileName(b.sys);
  SetName("B.BIN");
  ShowTransferFileName(b.sys);
  EXPECT_EQ(At(4, 17, 12), "B.BIN       ");

  std::memcpy(t.length_text.data(), "10485760", 9);
  ShowAnnouncedLength(b.sys);
  // Only three bytes are replaced, so the old digits 85760 still stand behind the NUL and must not
  // be shown.
  std::memcpy(t.length_text.data(), "12", 3);
  ShowAnnouncedLength(b.sys);
  EXPECT_EQ(At(8, 23, 10), "/ 12      ");
  CloseTransferStatusWindow(b.sys);
}

TEST_F(StatusWindowTest, StateMessagesShowInTheirColoursAndReplaceEachOther) {
  Open(kKindCrc);
  ShowTransferState(b.sys, kFileAbnormality);
  EXPECT_EQ(At(7, 17, 38), "Abnormality occurred operation to file");
  EXPECT_EQ(At(7, 6, 11), "state    : ");
  // No colour value is fixed here; the test only asks that the data error shares this attribute
  // and the selected discontinuance differs.
  const std::uint8_t red = b.Attr(6, 16);
  ShowTransferState(b.sys, kDiscontinuanceSelected);
  EXPECT_EQ(At(7, 17, 38), "The work discontinuance was selected  ");
  EXPECT_NE(b.Attr(6, 16), red);
  ShowTransferState(b.sys, kDataError);
  EXPECT_EQ(At(7, 17, 38), "Data error" + std::string(28, ' '));
  EXPECT_EQ(b.Attr(6, 16), red);
  ShowTransferState(b.sys, kWorkDiscontinued);
  EXPECT_EQ(At(7, 17, 34), "binary file work is discontinued  ");
  // The values after a message are in the window's colour again.
  const std::uint8_t label = b.Attr(4, 5);
  ShowBlocksCount(b.sys);
  // Row 5, column 17, the first digit of the blocks count, against the label's colour at column 6.
  EXPECT_EQ(b.Attr(4, 16), label);
  CloseTransferStatusWindow(b.sys);
}

TEST_F(StatusWindowTest, ALongNameStopsAtTheWindowEdge) {
  Open(kKindCrc);
  const std::uint8_t frame = b.Attr(2, 4);
  // Uncut, 56 characters from column 17 would run to column 72, past the frame at 64.
  const std::string name(56, 'N');
  SetName(name.c_str());
  ShowTransferFileName(b.sys);
  // Columns 17 to 63 hold the name; column 64 is the frame.
  EXPECT_EQ(At(4, 17, 47), std::string(47, 'N'));
  EXPECT_EQ(At(4, 64, 1), " ");
  EXPECT_EQ(b.Attr(3, 63), frame);
  CloseTransferStatusWindow(b.sys);
}

}  // namespace
}  // namespace kvt

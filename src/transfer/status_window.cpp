#include "transfer/status_window.h"

#include <array>
#include <cstdint>

#include "console/screen.h"
#include "console/terminal_output.h"
#include "system/system.h"
#include "transfer/byte_count.h"
#include "transfer/header_block.h"
#include "transfer/transfer_state.h"
#include "widgets/dialog_window.h"
#include "widgets/screen_save.h"

namespace kvt {

namespace {

constexpr std::uint8_t kStatusFrameColour = kQuestionFrameColour;

// The protocol lines of the title. A YMODEM batch shows the 1024-byte line
// with "Y" for its second character, YMODEM-G also with "G" for its eighth.
constexpr const char* kChecksumTitle = " XMODEM | 128  byte dataSUM";
constexpr const char* kCrcTitle = " XMODEM | 128  byte dataCRC";
constexpr const char* k1kTitle = " XMODEM | 1024 byte dataCRC";
constexpr const char* kYmodemTitle = " YMODEM | 1024 byte dataCRC";
constexpr const char* kYmodemGTitle = " YMODEMG| 1024 byte dataCRC";

// Rows and columns of the screen, counted from 1 as the window is.
constexpr int kLabelColumn = 6;
constexpr int kValueColumn = 15;
// The labels of rows 4 to 7 are two cells longer than the data label and
// would lose their ": " to a value at column 15: their values start just
// after them.
constexpr int kLongLabelValueColumn = kLabelColumn + 11;
constexpr int kTotalColumn = 30;
constexpr int kLengthColumn = 23;
// Values stop at the window's right edge.
constexpr int kLastInnerColumn = kLoaderShape.right - 1;
constexpr int kNameRow = 4;
constexpr int kBlocksRow = 5;
constexpr int kErrorRow = 6;
constexpr int kStateRow = 7;
constexpr int kDataRow = 8;
constexpr int kDirectionRow = 13;
constexpr int kEscRow = 14;

struct FieldPlace {
  int row;
  int column;
};
constexpr std::array<FieldPlace, kStatusFieldCount> kPlaces = {{
    {.row = kNameRow, .column = kLongLabelValueColumn},
    {.row = kBlocksRow, .column = kLongLabelValueColumn},
    {.row = kBlocksRow, .column = kTotalColumn},
    {.row = kErrorRow, .column = kLongLabelValueColumn},
    {.row = kStateRow, .column = kLongLabelValueColumn},
    {.row = kDataRow, .column = kValueColumn},
    {.row = kDataRow, .column = kLengthColumn},
}};

constexpr std::uint8_t kTotalLabel[] = "Number of blocks: ";
constexpr std::uint8_t kDuplicateLabel[] = " | blocks No. error: ";
constexpr std::uint8_t kLengthLabel[] = "/ ";
constexpr int TextLength(const std::uint8_t* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Room for the longest value a field takes: the row from the value column
// to the window's edge.
constexpr int kFieldRoom = kLastInnerColumn - kValueColumn + 1;
using FieldText = std::array<std::uint8_t, kFieldRoom + 1>;

const char* TitleFor(const TransferState& t) {
  if (t.batch_phase != kBatchNone) return t.streaming != 0 ? kYmodemGTitle : kYmodemTitle;
  switch (t.protocol) {
    case kKindChecksum:
      return kChecksumTitle;
    case kKindCrc:
      return kCrcTitle;
    default:
      return k1kTitle;
  }
}

// Plain text from (row, column), counted from 1, in the current attribute.
void PutLabel(System& sys, int row, int column, const char* text) {
  SetCursorFrom1(sys, row, column);
  for (; *text != 0; ++text) PutRaw(sys, static_cast<std::uint8_t>(*text));
}

// Appends text to a field's text; returns the new length.
int Append(FieldText& out, int length, const std::uint8_t* text, int count) {
  for (int i = 0; i < count && length < kFieldRoom; ++i) out[length++] = text[i];
  return length;
}

// A number as its decimal digits, zero as "0".
int AppendNumber(FieldText& out, int length, std::uint32_t value) {
  std::array<std::uint8_t, 11> digits{};
  int count = Decimal32ToText(value, digits.data());
  if (count == 0) digits[count++] = '0';
  return Append(out, length, digits.data(), count);
}

// Cells after the new value that the previous one used are blanked, then
// the new width is remembered and the cursor left behind the value.
void FinishField(System& sys, StatusField field, int width) {
  StatusWindowState& s = sys.transfer.status_window;
  const FieldPlace place = kPlaces[field];
  const int row = place.row - 1;
  const int column = place.column - 1;
  for (int i = width; i < s.shown_width[field]; ++i) {
    WriteCell(sys, row, column + i, ' ', s.value_attribute);
  }
  s.shown_width[field] = static_cast<std::uint8_t>(width);
  SetCursor(sys, row, column + width);
}

// Writes the value's cells directly: these run once a block during a
// transfer, so no output engine and no allocation.
void ShowField(System& sys, StatusField field, const std::uint8_t* text, int length) {
  const FieldPlace place = kPlaces[field];
  const int room = kLastInnerColumn - place.column + 1;
  const int width = length < room ? length : room;
  const std::uint8_t attribute = sys.transfer.status_window.value_attribute;
  for (int i = 0; i < width; ++i) {
    WriteCell(sys, place.row - 1, place.column - 1 + i, text[i], attribute);
  }
  FinishField(sys, field, width);
}

}  // namespace

void OpenTransferStatusWindow(System& sys, TransferDirection direction) {
  SetWindow(sys, kLoaderShape, kStatusFrameColour, TitleFor(sys.transfer));
  MessageWindow(sys);
  StatusWindowState& s = sys.transfer.status_window;
  s.shown_width = {};
  s.value_attribute = sys.console.current_attribute;
  PutLabel(sys, kNameRow, kLabelColumn, "file name: ");
  PutLabel(sys, kBlocksRow, kLabelColumn, "blocks   : ");
  PutLabel(sys, kErrorRow, kLabelColumn, "error    : ");
  PutLabel(sys, kStateRow, kLabelColumn, "state    : ");
  PutLabel(sys, kDataRow, kLabelColumn, "data   : ");
  PutLabel(sys, kDirectionRow, kLabelColumn,
           direction == TransferDirection::kDownload ? kDownloadTitle : kUploadTitle);
  PutLabel(sys, kEscRow, kLabelColumn, "[ESC] = work discontinuance");
  HideCursor(sys);
}

void CloseTransferStatusWindow(System& sys) {
  RestoreScreen(sys);
  ShowCursor(sys);
}

void ShowTransferFileName(System& sys) {
  const CurrentFileName& f = sys.platform.current_file_name;
  int length = 0;
  while (length < kFileNameBufferSize - 2 && f.name[length] != 0) ++length;
  ShowField(sys, kStatusFileName, f.name.data(), length);
}

void ShowBlocksCount(System& sys) {
  FieldText text{};
  const int length = AppendNumber(text, 0, sys.transfer.blocks_count);
  ShowField(sys, kStatusBlocks, text.data(), length);
}

void ShowTotalBlocks(System& sys, std::uint16_t total) {
  FieldText text{};
  int length = Append(text, 0, kTotalLabel, TextLength(kTotalLabel));
  length = AppendNumber(text, length, total);
  ShowField(sys, kStatusTotal, text.data(), length);
}

void ShowErrorCount(System& sys) {
  const TransferState& t = sys.transfer;
  FieldText text{};
  int length = AppendNumber(text, 0, t.error_count);
  if (t.show_duplicates != 0) {
    length = Append(text, length, kDuplicateLabel, TextLength(kDuplicateLabel));
    length = AppendNumber(text, length, t.duplicate_count);
  }
  ShowField(sys, kStatusErrors, text.data(), length);
}

void ShowTransferState(System& sys, const std::uint8_t* message) {
  // The messages carry their colours, so they go through the output engine;
  // what they took is read from where the cursor stopped.
  const FieldPlace place = kPlaces[kStatusState];
  SetCursorFrom1(sys, place.row, place.column);
  PrintString(sys, message);
  const ScreenCursor end = sys.console.cursor;
  int width = end.row == place.row - 1 ? end.column - (place.column - 1) : 0;
  if (width < 0) width = 0;
  FinishField(sys, kStatusState, width);
}

void ShowByteCount(System& sys) {
  std::array<std::uint8_t, kByteCountTextSize> text{};
  const int length = ByteCountText(sys.transfer.byte_count, text.data());
  ShowField(sys, kStatusBytes, text.data(), length);
}

void ShowAnnouncedLength(System& sys) {
  const TransferState& t = sys.transfer;
  FieldText text{};
  int length = Append(text, 0, kLengthLabel, TextLength(kLengthLabel));
  int digits = 0;
  while (digits < kLengthTextSize - 1 && t.length_text[digits] != 0) ++digits;
  length = Append(text, length, t.length_text.data(), digits);
  ShowField(sys, kStatusLength, text.data(), length);
}

}  // namespace kvt

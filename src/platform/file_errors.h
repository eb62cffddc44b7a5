// The file error flags that every file operation leaves behind, the mapping
// from DOS error codes to their indexes, and DosError, which gives the set
// flags in words.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform_state.h"

namespace kvt {

struct System;

// What a short write is reported as: it lands on "Others".
inline constexpr std::uint16_t kShortWriteCode = 32;
inline constexpr int kErrorTextLength = 21;

// The flag index (1 to 10) of a DOS error code.
int ErrorIndex(std::uint16_t dos_code);
// The text of an index, padded with blanks to 21 characters and
// zero-terminated; index 0 gives "no error".
const std::uint8_t* ErrorText(int index);

// Books the outcome of one file operation: code 0 clears flags 1 to 10, any
// other code sets its flag. Returns 0 for success, 1 for failure.
int RecordFileResult(System& sys, std::uint16_t dos_code);

// What DosError lists, for its caller to show: the texts one a row from
// (row, column), both counted from 0 here.
struct ErrorListing {
  std::array<const std::uint8_t*, kErrorFlagCount> texts{};
  int count = 0;
  int row = 0;
  int column = 0;
  // True when flags were listed: the cursor then goes to the row under
  // the last text, at the column. After "no error" it stays where the
  // text left it.
  bool listed = false;
};

// The texts of the set flags, from the given position (row and column
// count from 1), or "no error" when none is set. Sets the summary flag 0
// to 1 when something was listed, else to 0; leaves the other flags as
// they are.
ErrorListing DosError(System& sys, int row, int column);

}  // namespace kvt

// YMODEM block 0: the file's name, a zero byte, its length in decimal, a
// space, its modification time in octal, a zero byte, zero fill. An empty
// name ends a batch.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

enum HeaderResult : int {
  kHeaderComplete = 0,    // name, length and date taken
  kHeaderIncomplete = 1,  // name taken; length or date missing or malformed
  kHeaderNoName = 2,      // no usable name: the end of a batch
};

// Reads the data area of the block buffer: the name into the file-name
// buffer as received (text and length byte), the length into the announced
// length and its text (at most eight characters; eight give
// kHeaderIncomplete unconverted), the date digits and their count into the
// transfer state. A length part holding a byte that is not a decimal digit
// is 0 and "decimal number is improper" is shown at the cursor. The length,
// the text and the date are cleared first, so what a result leaves out is
// empty; with kHeaderNoName the name text is what was read (empty, or 57
// bytes) and the length byte is left as it was.
int ParseHeaderBlock(System& sys);
// Dates the file open in the transfer slot from the date digits, in the
// host's local time at that moment.
void SetFileTimeFromHeader(System& sys);
// Writes block 0's data for the file named in the file-name buffer into
// the block buffer (its name after the last "\", ":" or "/", its size and
// its time, its local date and time read in the host's zone as it stood
// then) and records in header_end where the fill starts. Returns 0, or
// 1 when the file cannot be found, the block buffer then unchanged.
int BuildHeaderBlock(System& sys);

// The decimal digits of the value and a terminating zero (no digits for 0);
// returns the number of digits.
int Decimal32ToText(std::uint32_t value, std::uint8_t* out);

}  // namespace kvt

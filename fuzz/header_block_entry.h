// One YMODEM block 0 of arbitrary bytes read by ParseHeaderBlock, shared by
// the libFuzzer target and the test that replays its corpus. The bytes are
// the block's data area (at most 1024, the rest zero fill). Afterwards the
// file name, the length text and the date digits must stay terminated
// inside their buffers and agree with the bytes they were taken from; the
// length parts must be what the length text says. A complete header's date
// must give a DOS stamp with fields in range and, inside the years a DOS
// date holds, a time that converts back to the same seconds (to DOS's two).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "system/system.h"
#include "transfer/header_block.h"
#include "transfer/octal_time.h"
#include "transfer/transfer_state.h"

namespace kvt::fuzz {

inline std::uint64_t OctalValue(const OctalNumber& n) {
  std::uint64_t value = 0;
  for (const std::uint8_t c : n) value = value * 8 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// Whether a DOS stamp's fields are a real date and time of day.
inline const char* CheckStamp(host::FileStamp stamp) {
  constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int month = stamp.date >> 5 & 0x0F;
  const int day = stamp.date & 0x1F;
  if (month < 1 || month > 12) return "the month is out of range";
  if (day < 1 || day > kMonthDays[month - 1]) return "the day is out of range";
  if ((stamp.time >> 11) > 23) return "the hour is out of range";
  if ((stamp.time >> 5 & 0x3F) > 59) return "the minute is out of range";
  if ((stamp.time & 0x1F) > 29) return "the seconds are out of range";
  return nullptr;
}

// The conversions are checked in a zone nine hours ahead of UTC, whatever
// the host's: the arithmetic is the same for every offset.
inline constexpr std::int32_t kCheckedOffset = 9 * 3600;

// The date digits as a header time: checks the stamp they give.
inline const char* CheckDate(const TransferState& t) {
  const int count = t.date_digit_count;
  const host::FileStamp stamp = HeaderTimeToStamp(t.date_digits.data(), count, kCheckedOffset);
  if (const char* problem = CheckStamp(stamp)) return problem;
  bool octal = true;
  std::uint64_t seconds = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t d = t.date_digits[i];
    octal = octal && d <= '7';
    seconds = seconds * 8 + (d & 7U);
  }
  if (!octal) return nullptr;
  // 1980-01-01 00:00 local up to the end of 2107, the last year a DOS date
  // holds.
  constexpr std::uint64_t kFirstDosTime = 315500400;
  const host::FileStamp last{.time = 23 << 11 | 59 << 5 | 29, .date = 127 << 9 | 12 << 5 | 31};
  const std::uint64_t last_dos_time = OctalValue(StampToHeaderTime(last, kCheckedOffset)) + 1;
  if (seconds < kFirstDosTime || seconds > last_dos_time) return nullptr;
  if (OctalValue(StampToHeaderTime(stamp, kCheckedOffset)) != (seconds & ~std::uint64_t{1})) {
    return "the stamp does not convert back to the header's time";
  }
  return nullptr;
}

// The length parts as the text says them, where the text is all digits.
inline const char* CheckLength(const TransferState& t, int length) {
  if (t.announced_length.ten_thousands > 999 || t.announced_length.remainder > 9999) {
    return "a length part is larger than its digits allow";
  }
  std::uint64_t value = 0;
  for (int i = 0; i < length; ++i) {
    const std::uint8_t d = t.length_text[i];
    if (d > '9') return nullptr;
    value = value * 10 + (d - '0');
  }
  const std::uint64_t parts =
      std::uint64_t{t.announced_length.ten_thousands} * 10000 + t.announced_length.remainder;
  if (length <= 7 && parts != value) return "the length parts differ from the length text";
  return nullptr;
}

// Returns nullptr when every check held, else what went wrong.
inline const char* RunHeaderBlockInput(const std::uint8_t* data, std::size_t size) {
  host::FakeClock clock;
  host::Machine machine(clock);
  host::PosixDos dos(machine, {}, {});
  host::VideoMemory video;
  host::AbsentParts absent;
  System sys(Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = absent.keyboard,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = absent.port_opener});
  sys.console.active_window = sys.console.terminal_window;

  TransferState& t = sys.transfer;
  // Whatever the last header left must not show through.
  t.length_text.fill('9');
  t.date_digits.fill('7');
  t.date_digit_count = 12;
  sys.platform.current_file_name.name.fill('N');
  const std::size_t taken = size < kLongData ? size : kLongData;
  std::memcpy(t.block_buffer.data() + kBlockDataOffset, data, taken);
  const std::uint8_t* area = t.block_buffer.data() + kBlockDataOffset;

  const int result = ParseHeaderBlock(sys);
  if (result != kHeaderComplete && result != kHeaderIncomplete && result != kHeaderNoName) {
    return "an unknown result";
  }

  const CurrentFileName& f = sys.platform.current_file_name;
  const void* name_end = std::memchr(f.name.data(), 0, f.name.size());
  if (name_end == nullptr) return "the file name is not terminated";
  const std::size_t name_length = static_cast<const std::uint8_t*>(name_end) - f.name.data();
  if (std::memcmp(f.name.data(), area, name_length) != 0) {
    return "the file name is not the block's";
  }
  if (result == kHeaderNoName) {
    if (name_length != 0 && name_length <= 56) return "a usable name was refused";
    return nullptr;
  }
  if (name_length == 0 || name_length > 56) return "an unusable name was taken";
  if (f.length != name_length) return "the name's length byte is wrong";

  const void* length_end = std::memchr(t.length_text.data(), 0, t.length_text.size());
  if (length_end == nullptr) return "the length text is not terminated";
  const int length =
      static_cast<int>(static_cast<const std::uint8_t*>(length_end) - t.length_text.data());
  if (std::memcmp(t.length_text.data(), area + name_length + 1, length) != 0) {
    return "the length text is not the block's";
  }
  if (length == 8 && result != kHeaderIncomplete) return "eight length digits were taken";
  if (const char* problem = CheckLength(t, length)) return problem;

  if (result == kHeaderIncomplete) return nullptr;
  const int count = t.date_digit_count;
  if (count < 1 || count > 12) return "the date digit count is out of range";
  if (t.date_digits[count] != 0) return "the date digits are not terminated";
  if (std::memcmp(t.date_digits.data(), area + name_length + 1 + length + 1, count) != 0) {
    return "the date digits are not the block's";
  }
  return CheckDate(t);
}

}  // namespace kvt::fuzz

#include "transfer/header_block.h"

#include <array>
#include <cstdint>

#include "host/dos/dos_services.h"
#include "platform/file_slots.h"
#include "platform/strings.h"
#include "script/operands.h"
#include "system/system.h"
#include "transfer/octal_time.h"
#include "transfer/transfer_state.h"

namespace kvt {

namespace {

// The longest name the file-name buffer holds, without its zero.
constexpr int kLongestName = kFileNameBufferSize - 2;
constexpr int kLongestLength = kLengthTextSize - 1;
constexpr int kLongestDate = kDateDigitsSize - 1;
// The remainder part of a length is its last four digits.
constexpr int kRemainderDigits = 4;

// Header fields run while their bytes are "0" or above; a lower byte
// (zero or a space) ends them.
bool InField(std::uint8_t b) {
  return b >= '0';
}

// Part of the length text as the script's five-digit decimal field: the
// digits right-aligned after "0"s. A byte that is not a digit makes the
// part 0, with the script's message.
std::uint16_t LengthPart(System& sys, const std::uint8_t* text, int count) {
  std::array<std::uint8_t, kDecimalFieldWidth> field{};
  field.fill('0');
  for (int i = 0; i < count; ++i) field[kDecimalFieldWidth - count + i] = text[i];
  const FieldValue part = ConvertDecimalField(sys, field.data(), true);
  return part.ok ? part.value : 0;
}

std::uint16_t ReadLittle16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t ReadLittle32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Where the base name starts: after the last "\", ":" or "/", read lead-byte
// aware so the trail byte of a double-byte character is not taken for one.
int BaseNameStart(System& sys, const std::uint8_t* name) {
  int start = 0;
  for (int i = 0; i < kLongestName && name[i] != 0; ++i) {
    if (IsLeadByte(sys, name[i]) && name[i + 1] != 0) {
      ++i;
      continue;
    }
    if (name[i] == '\\' || name[i] == ':' || name[i] == '/') start = i + 1;
  }
  return start;
}

}  // namespace

int ParseHeaderBlock(System& sys) {
  TransferState& t = sys.transfer;
  CurrentFileName& f = sys.platform.current_file_name;
  const std::uint8_t* data = t.block_buffer.data() + kBlockDataOffset;
  t.announced_length = {};
  t.length_text = {};
  t.date_digits = {};
  t.date_digit_count = 0;

  // The name, up to its zero byte, as received.
  int at = 0;
  while (at <= kLongestName && data[at] != 0) {
    f.name[at] = data[at];
    ++at;
  }
  f.name[at] = 0;
  if (at == 0 || at > kLongestName) return kHeaderNoName;
  f.length = static_cast<std::uint8_t>(at);
  ++at;

  // The length in decimal.
  int length = 0;
  while (InField(data[at])) {
    t.length_text[length++] = data[at++];
    if (length == kLongestLength) return kHeaderIncomplete;
  }
  if (length == 0) return kHeaderIncomplete;
  const int high = length > kRemainderDigits ? length - kRemainderDigits : 0;
  t.announced_length.ten_thousands = LengthPart(sys, t.length_text.data(), high);
  t.announced_length.remainder = LengthPart(sys, t.length_text.data() + high, length - high);

  // The date in octal, after the byte that ended the length.
  ++at;
  int digits = 0;
  while (InField(data[at])) {
    if (digits == kLongestDate) {
      t.date_digits = {};
      return kHeaderIncomplete;
    }
    t.date_digits[digits++] = data[at++];
  }
  if (digits == 0) return kHeaderIncomplete;
  t.date_digit_count = static_cast<std::uint8_t>(digits);
  return kHeaderComplete;
}

void SetFileTimeFromHeader(System& sys) {
  const TransferState& t = sys.transfer;
  // The file is dated in the host's local time as it stood at that moment.
  const std::int32_t offset =
      sys.host.dos.UtcOffsetAtUtc(HeaderTimeToUtc(t.date_digits.data(), t.date_digit_count));
  SetFileStamp(sys, kSlotTransfer,
               HeaderTimeToStamp(t.date_digits.data(), t.date_digit_count, offset));
}

int BuildHeaderBlock(System& sys) {
  TransferState& t = sys.transfer;
  const std::uint8_t* name = sys.platform.current_file_name.name.data();
  std::array<std::uint8_t, host::kFindRecordSize> record{};
  const int found = FindFirst(sys, name, 0, record);
  // The record is this function's own: no search goes on in it.
  sys.platform.find_record = nullptr;
  if (found != 0) return 1;
  using Layout = host::FindRecordLayout;
  const host::FileStamp stamp{.time = ReadLittle16(&record[Layout::kTime]),
                              .date = ReadLittle16(&record[Layout::kDate])};
  const std::uint32_t size = ReadLittle32(&record[Layout::kSize]);
  const std::int32_t offset =
      sys.host.dos.UtcOffsetAtLocal(host::UnpackStamp(stamp.date, stamp.time));
  const OctalNumber time = StampToHeaderTime(stamp, offset);

  // name, zero, size, space, time without its leading zeros, zero.
  std::uint8_t* out = t.block_buffer.data() + kBlockDataOffset;
  int at = 0;
  for (int i = BaseNameStart(sys, name); at < kLongestName && name[i] != 0; ++i) {
    out[at++] = name[i];
  }
  out[at++] = 0;
  at += Decimal32ToText(size, out + at);
  out[at++] = ' ';
  int first = 0;
  while (first < kOctalDigits - 1 && time[first] == '0') ++first;
  for (int i = first; i < kOctalDigits; ++i) out[at++] = time[i];
  out[at] = 0;
  t.header_end = static_cast<std::uint16_t>(kBlockDataOffset + at);
  return 0;
}

}  // namespace kvt

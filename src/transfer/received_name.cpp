/*
 * Works in place on the current file name record: finds where the last component starts, moves it
 * to the front, clears the rest, and only then judges what is left.
 */
#include "transfer/received_name.h"

#include <algorithm>

#include "core/system.h"
#include "platform/strings.h"

namespace kvt {

namespace {

bool IsPathSeparator(std::uint8_t b) {
  return b == '/' || b == '\\' || b == ':';
}

// The first range includes 5Ch, the backslash, so a trail byte has to be skipped before the
// separator test.
bool IsTrailByte(std::uint8_t b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

bool IsControlByte(std::uint8_t b) {
  return b < 0x20 || b == 0x7F;
}

bool IsDotName(const std::uint8_t* name, int length) {
  return (length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.');
}

}  // namespace

bool ReduceReceivedName(System& sys) {
  CurrentFileName& record = sys.platform.current_file_name;
  std::uint8_t* name = record.name.data();
  constexpr int kLast = kFileNameBufferSize - 1;  // the buffer keeps its zero
  int length = 0;
  while (length < kLast && name[length] != 0) ++length;

  // Where the last component starts: behind the last separator that is not
  // the trail byte of a double-byte character.
  int start = 0;
  // For "a/b\c.txt" start becomes 2, then 4, and the five characters "c.txt" are kept.
  for (int i = 0; i < length; ++i) {
    if (IsLeadByte(sys, name[i]) && i + 1 < length && IsTrailByte(name[i + 1])) {
      ++i;
      continue;
    }
    if (IsPathSeparator(name[i])) start = i + 1;
  }
  const int kept = length - start;
  std::copy(name + start, name + length, name);
  std::fill(name + kept, name + kFileNameBufferSize, std::uint8_t{0});
  record.length = static_cast<std::uint8_t>(kept);

  // A name that ends in a separator, such as "dir/", keeps nothing and is refused here.
  if (kept == 0 || IsDotName(name, kept)) return false;
  return std::none_of(name, name + kept, IsControlByte);
}

}  // namespace kvt

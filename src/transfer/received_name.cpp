#include "transfer/received_name.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/strings.h"
#include "system/system.h"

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

// The name equals the word, letters case-blind as DOS compares names.
bool SameLetters(const std::uint8_t* name, int length, std::string_view word) {
  if (static_cast<std::size_t>(length) != word.size()) return false;
  for (int i = 0; i < length; ++i) {
    if (AsciiUpper(name[i]) != AsciiUpper(static_cast<std::uint8_t>(word[i]))) return false;
  }
  return true;
}

// The files kvt itself reads when it starts (its settings, the stored send
// lines, the kept backlog) and its programs: a sender that could name one
// would decide what the next start does.
bool IsReadByKvt(const std::uint8_t* name, int length) {
  constexpr std::array<std::string_view, 4> kStartupFiles{"AUTOEXEC.PRG", "KVTI", "ED12",
                                                          "zxbklog"};
  constexpr std::string_view kProgram = ".PRG";
  for (std::string_view file : kStartupFiles) {
    if (SameLetters(name, length, file)) return true;
  }
  const int tail = static_cast<int>(kProgram.size());
  return length >= tail && SameLetters(name + length - tail, tail, kProgram);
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

  if (kept == 0 || IsDotName(name, kept) || IsReadByKvt(name, kept)) return false;
  return std::none_of(name, name + kept, IsControlByte);
}

}  // namespace kvt

#include "core/startup_program.h"

#include <array>
#include <cstring>

#include "platform/command_tail.h"
#include "platform/file_slots.h"
#include "platform/startup_file.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr char kExtension[] = ".PRG";
constexpr int kExtensionLength = 4;

// Whether the name ends in ".PRG", upper or lower case. No byte of the
// four can be the trail byte of a Shift-JIS pair: "." is below every
// trail byte, and the letters follow it.
bool EndsInExtension(const std::uint8_t* name, int length) {
  if (length <= kExtensionLength) return false;
  const std::uint8_t* tail = name + length - kExtensionLength;
  for (int i = 0; i < kExtensionLength; ++i) {
    std::uint8_t b = tail[i];
    if (b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 'a' + 'A');
    if (b != static_cast<std::uint8_t>(kExtension[i])) return false;
  }
  return true;
}

enum class TailName { kNone, kTaken, kRefused };

TailName ReadProgramName(System& sys) {
  std::array<std::uint8_t, 128> tail{};
  CommandTailResult read = ReadCommandTail(sys, tail, static_cast<int>(tail.size()) - 1);
  if (read.result == 1 || (read.result == 0 && read.count == 0)) return TailName::kNone;
  const int added = EndsInExtension(tail.data(), read.count) ? 0 : kExtensionLength;
  if (read.result != 0 || read.count + added + 1 > kFileNameBufferSize) return TailName::kRefused;
  CurrentFileName& record = sys.platform.current_file_name;
  record.name.fill(0);
  std::memcpy(record.name.data(), tail.data(), static_cast<std::size_t>(read.count));
  std::memcpy(record.name.data() + read.count, kExtension, static_cast<std::size_t>(added));
  record.length = static_cast<std::uint8_t>(read.count + added);
  return TailName::kTaken;
}

}  // namespace

bool TakeProgramName(System& sys) {
  return ReadProgramName(sys) != TailName::kRefused;
}

NamedProgram FindNamedProgram(System& sys) {
  switch (ReadProgramName(sys)) {
    case TailName::kNone:
      return NamedProgram::kNone;
    case TailName::kRefused:
      return NamedProgram::kTooLong;
    case TailName::kTaken:
      break;
  }
  const bool opened =
      OpenStartupFile(sys, kSlotLoader, sys.platform.current_file_name.name.data(), 0) == 0;
  if (opened) FileClose(sys, kSlotLoader);
  // Start-up reads the file again; nothing of this look stays behind.
  sys.platform.file_error_flags.fill(0);
  return opened ? NamedProgram::kFound : NamedProgram::kMissing;
}

}  // namespace kvt

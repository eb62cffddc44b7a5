// The check pass over a loaded program: the declarations checked among
// themselves, every other command's operand parsed once by its handler's
// parse step in check mode.
#include "script/command_dispatch.h"
#include "script/command_table.h"
#include "script/loader_messages.h"
#include "script/program_image.h"
#include "script/program_loader.h"
#include "script/script_messages.h"
#include "system/system.h"

namespace kvt {

namespace {

const std::uint8_t kLineEnd[] = "\r\n";
const std::uint8_t kNoError[] = "\x1b[32mno error\x1b[33m\r\n";

bool IsNamedDeclaration(int number) {
  return (OperandFlags(number) & kDeclaresName) != 0;
}

// Length of the zero-terminated operand at offset, at most limit.
int OperandLength(const ProgramImage& image, int offset, int limit) {
  int n = 0;
  while (n < limit && offset + n < kProgramBufferSize && image.buffer[offset + n] != 0) ++n;
  return n;
}

bool SameOperand(const ProgramImage& image, int offset, const std::uint8_t* name, int length) {
  for (int i = 0; i < length; ++i) {
    if (image.buffer[offset + i] != name[i]) return false;
  }
  return image.buffer[offset + length] == 0;
}

// A declared name must be there, shorter than 20 characters and declared
// once among the lines of its kind. A name declared twice is printed.
bool CheckDeclaration(System& sys, int index) {
  const ProgramImage& image = sys.script.image;
  const int number = image.buffer[image.line_table[index]];
  const int offset = OperandOffset(image, index);
  std::array<std::uint8_t, kMaxNameLength + 3> name{};
  const int length = OperandLength(image, offset, kMaxNameLength + 1);
  if (length == 0 || length > kMaxNameLength) return false;
  for (int i = 0; i < length; ++i) name[i] = image.buffer[offset + i];
  int declared = 0;
  for (int other = 0; other < image.count; ++other) {
    if (image.buffer[image.line_table[other]] != number) continue;
    if (SameOperand(image, OperandOffset(image, other), name.data(), length)) ++declared;
  }
  if (declared == 1) return true;
  name[length] = '\r';
  name[length + 1] = '\n';
  PrintLoaderMessage(sys, name.data());
  return false;
}

}  // namespace

void CheckProgram(System& sys) {
  ScriptState& s = sys.script;
  s.error = 0;
  for (int index = 0; index < s.image.count; ++index) {
    s.program_counter = static_cast<std::uint16_t>(index);
    s.parse_position = s.image.line_table[index];
    s.current_command = s.image.buffer[s.parse_position];
    s.sub_state = 0;
    const int number = s.current_command;
    bool passed = true;
    if (IsNamedDeclaration(number)) {
      passed = CheckDeclaration(sys, index);
      if (!passed) s.error = 1;
    } else {
      s.check_mode = 1;
      DispatchCommand(sys, number);
      s.check_mode = 0;
      passed = s.error == 0;
    }
    if (!passed) {
      std::array<std::uint8_t, 8> report{};
      const std::array<std::uint8_t, 6> digits = FiveDigits(static_cast<std::uint16_t>(index));
      for (int i = 0; i < 5; ++i) report[i] = digits[i];
      report[5] = kLineEnd[0];
      report[6] = kLineEnd[1];
      PrintLoaderMessage(sys, report.data());
      s.current_command = 0;
      return;
    }
  }
  s.current_command = 0;
  PrintLoaderMessage(sys, kNoError);
}

}  // namespace kvt

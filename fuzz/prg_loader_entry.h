// One load of arbitrary bytes as a .PRG file, shared by the libFuzzer target
// and the test that replays its corpus. The first byte chooses the loader's
// options (quiet, check pass skipped, registers kept, the screen saved by
// the loader or by the caller); the rest is the file. Afterwards slot 0
// must be closed, the options dropped, and a program may run only when the
// image is one the loader could have built from a file with an END line:
// numbers of known commands, entries in order inside the used buffer,
// zero-terminated operands, declarations numbered in order within their
// limits; with the check pass, a second pass over it passes too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "platform/file_slots.h"
#include "script/command_table.h"
#include "script/program_image.h"
#include "script/program_loader.h"
#include "system/system.h"

namespace kvt::fuzz {

class NoKeys final : public host::KeyboardBios {
 public:
  std::optional<std::uint16_t> PeekKey() override { return std::nullopt; }
  std::uint16_t ReadKey() override { return 0; }
};

// Whether the image is one the loader builds: returns what is wrong.
inline const char* CheckImage(const ProgramImage& image) {
  if (image.count > kMaxStoredCommands) return "more commands than the line table may hold";
  if (image.used > kProgramBufferSize) return "more bytes than the buffer holds";
  int expected_at = 0;
  int sequence[3] = {0, 0, 0};
  bool end = false;
  bool effective = false;
  for (int i = 0; i < image.count; ++i) {
    const int at = image.line_table[i];
    if (at != expected_at) return "a command does not start where the one before ended";
    const int number = image.buffer[at];
    if (FindCommand(number) == nullptr) return "an unknown command number is stored";
    int next = at + 1;
    if (IsDeclaration(number)) {
      const int kind = number == kCmdMem ? 0 : number == kCmdWmem ? 1 : 2;
      const int limit = kind == 2 ? kTimeRegisterCount : kRegisterCount;
      if (image.buffer[next] != ++sequence[kind] || sequence[kind] > limit) {
        return "a declaration's register number is out of order";
      }
      ++next;
    }
    if (!StoredWithoutOperand(number)) {
      // A zero byte in the source line ends the operand early; its other
      // bytes stay stored up to the operand's own zero.
      const int end = i + 1 < image.count ? image.line_table[i + 1] : image.used;
      if (end <= next || end > image.used) return "an operand runs past the used buffer";
      if (image.buffer[end - 1] != 0) return "an operand is not zero-terminated";
      next = end;
    }
    expected_at = next;
    if (number == kCmdEnd) {
      end = true;
    } else {
      effective = true;
    }
  }
  if (expected_at != image.used) return "the used size is not the size of the commands";
  if (!end) return "a program without END runs";
  if (!effective) return "a program of END alone runs";
  return nullptr;
}

// directory: an existing host directory for the file; its path with the
// file name must fit the DOS name record.
inline const char* RunPrgLoaderInput(const std::uint8_t* data, std::size_t size,
                                     const std::string& directory) {
  const std::uint8_t options = size > 0 ? data[0] : 0;
  const std::uint8_t* file = size > 0 ? data + 1 : data;
  const std::size_t length = size > 0 ? size - 1 : 0;

  const std::string path = directory + "/P.PRG";
  if (path.size() + 1 > static_cast<std::size_t>(kFileNameBufferSize)) return "directory too long";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return "cannot write the file";
  if (length > 0 && std::fwrite(file, 1, length, out) != length) {
    std::fclose(out);
    return "cannot write the file";
  }
  std::fclose(out);

  host::FakeClock clock;
  host::Machine machine(clock);
  host::PosixDos dos(machine, {}, {});
  host::VideoMemory video;
  NoKeys keyboard;
  host::AbsentParts absent;
  System sys(Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = keyboard,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = absent.port_opener});
  sys.console.active_window = sys.console.terminal_window;

  bool ran_check = false;
  for (int load = 0; load < 2; ++load) {
    CurrentFileName& name = sys.platform.current_file_name;
    name.name.fill(0);
    std::memcpy(name.name.data(), path.data(), path.size());
    name.length = static_cast<std::uint8_t>(path.size());
    if (FileOpen(sys, kSlotLoader, name.name.data(), 0) != 0) return "cannot open the file";
    LoaderFlags& flags = sys.script.loader;
    flags.quiet = (options & 0x01) != 0 ? 1 : 0;
    flags.skip_check = (options & 0x02) != 0 ? 1 : 0;
    flags.keep_registers = (options & 0x04) != 0 ? 1 : 0;
    ran_check = flags.skip_check == 0;
    if ((options & 0x08) != 0) {
      LoadProgram(sys, LoaderScreen::kSave);
    } else {
      LoadProgram(sys);
    }
    if (SlotHandle(sys, kSlotLoader) != 0) return "slot 0 is left open";
    // "R" holds for the run of the program it loaded, and for nothing else.
    const bool runs = sys.terminal.program_running == 1;
    if (flags.quiet != 0 || flags.skip_check != 0 || (flags.keep_registers != 0 && !runs)) {
      return "the options outlive the load";
    }
    if (sys.script.check_mode != 0) return "check mode is left on";
    if (sys.script.current_command != 0 || sys.script.program_counter != 0) {
      return "the interpreter is not at the program's start";
    }
    if (sys.console.cursor.row >= kScreenRows || sys.console.cursor.column >= kScreenColumns) {
      return "the cursor left the screen";
    }
  }
  if (sys.terminal.program_running != 1) return nullptr;
  if (const char* problem = CheckImage(sys.script.image)) return problem;
  if (ran_check) {
    CheckProgram(sys);
    if (sys.script.error != 0) return "a program that failed the check pass runs";
  }
  return nullptr;
}

}  // namespace kvt::fuzz

// The DOS shell: other programs run as children while the terminal stays
// resident, the command interpreter for an interactive prompt or one command
// line through its "/C" switch. The DOS menu offers five command lines; the
// script's EXE runs one directly. Around the child the serial line is kept
// running or released, and the terminal comes back at once or after a key.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kvt {

struct System;

// Bit 0: the serial line is released while the child runs. 2 and 3: a key
// is asked for afterwards.
enum ChildMode : std::uint8_t {
  kChildKeepLine = 0,
  kChildReleaseLine = 1,
  kChildKeepLineWait = 2,
  kChildReleaseLineWait = 3,
};

// A DOS command tail: a length byte, the text, CR.
inline constexpr int kCommandTailSize = 128;
struct CommandTail {
  std::array<std::uint8_t, kCommandTailSize> bytes{};
  int size = 2;  // the length byte, the text and the CR
  std::span<const std::uint8_t> view() const {
    return {bytes.data(), static_cast<std::size_t>(size)};
  }
};
// The empty tail: an interactive command interpreter.
CommandTail EmptyTail();
// "/C " and the command: the interpreter runs the command line and ends.
// The text must fit the tail (at most 123 bytes).
CommandTail CommandLineTail(std::span<const std::uint8_t> command);

// Runs shell_path with the tail. The caller has saved the screen; the
// screen comes back at the end, with the cursor as the save holds it.
void RunChild(System& sys, std::uint8_t child_mode, const CommandTail& tail);

// The main menu's "DOS": the five command lines of the DOS menu.
void DosMenu(System& sys);

}  // namespace kvt

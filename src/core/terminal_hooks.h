// Where the terminal loop hands work to the parts of the system that join
// it later: the script interpreter, the line editor and the backlog. Each
// hook is empty until its part fills it in, and an empty hook means that
// part has nothing to do (no program runs, no editor is open, nothing is
// stored).
#pragma once

#include <cstdint>

namespace kvt {

struct System;

struct TerminalHooks {
  // One interpreter step of the running program. Returns true when a
  // command ran, false when a waiting command returned at once, so that a
  // waiting program lets the machine sleep between turns.
  bool (*program_step)(System& sys) = nullptr;
  // Loads the program a RUN asked for. Returns 0 when it loaded.
  int (*load_chained_program)(System& sys) = nullptr;
  // The script's receive hook of its received text: a byte, and the idle
  // tick of a poll that found nothing.
  void (*received_byte)(System& sys, std::uint8_t b) = nullptr;
  void (*received_idle)(System& sys) = nullptr;
  // The backlog store: one byte of received text.
  void (*backlog_store)(System& sys, std::uint8_t b) = nullptr;
  // The line editor: whether it is sending a line, its next sending step,
  // whether it is open, and a typed key for it.
  bool (*editor_sending)(System& sys) = nullptr;
  void (*editor_send_step)(System& sys) = nullptr;
  bool (*editor_open)(System& sys) = nullptr;
  void (*editor_key)(System& sys, std::uint8_t key) = nullptr;
};

}  // namespace kvt

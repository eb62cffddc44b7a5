// The terminal output engine: every byte that reaches the screen, received
// or local, goes through TerminalOutput. It interprets the control codes,
// the escape sequences (cursor addressing and movement, erasing, lines,
// colours, cursor save and visibility), Shift-JIS pairs and the JIS kanji
// mode, and draws inside the active window with a deferred line wrap.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

void TerminalOutput(System& sys, std::uint8_t byte);
// Each byte of the zero-terminated text through TerminalOutput.
void PrintString(System& sys, const std::uint8_t* text);
// The bytes before the terminator, at most count of them: raw with PutRaw
// when count is at most 80, else through TerminalOutput. Returns 0 when the
// terminator was met, 1 when count bytes were printed.
int PrintCounted(System& sys, const std::uint8_t* text, std::uint8_t terminator, int count);

}  // namespace kvt

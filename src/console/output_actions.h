// The effects of the terminal output engine on the screen: characters
// written with the deferred wrap, the cursor-moving control codes and the
// tab. The byte dispatcher and the escape parser both call them; they keep
// the cursor inside the active window.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

// Left margin of the next row; scrolls the window at its bottom.
void NextLine(System& sys);

void LineFeed(System& sys);
void CarriageReturn(System& sys);
void CursorRight(System& sys);  // 0Ch
void Backspace(System& sys);
void CursorUpOne(System& sys);  // 0Bh
void Tab(System& sys);
void HomeCursor(System& sys);  // 1Eh

void WriteSingle(System& sys, std::uint8_t byte);
void WritePair(System& sys, std::uint8_t lead, std::uint8_t trail);

}  // namespace kvt

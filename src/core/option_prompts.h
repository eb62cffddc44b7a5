// The option prompts of the main menu: yes/no questions that switch the
// terminal options, and the quit question. "1" is yes, "2" no; ESC changes
// nothing. Each restores the screen it asked over.
#pragma once

namespace kvt {

struct System;

// " Does the local echo back?": local_echo.
void AskLocalEcho(System& sys);
// " Is the key input transmitted?": "1" sends typed keys, "2" stops that.
void AskKeySend(System& sys);
// " LF added to reception CR?" then " LF added to sends CR?"; ESC at the
// first question skips both.
void AskCrLf(System& sys);
// " Kanji deleted is two BS?": kanji_bs_double.
void AskKanjiBs(System& sys);
// " KVT900ZX end?": "1" shuts the session down (the screen is left to the
// end banner); otherwise the screen is restored.
void AskQuit(System& sys);

}  // namespace kvt

// Key files drive kvt without a terminal (tests, scripts). A key file is
// UTF-8 text, one key per character; line breaks (LF, CR) are not keys.
// Names in angle brackets, case-insensitive, stand for other keys:
//
//   <CR> <ESC> <BS> <TAB> <F1>..<F10> <UP> <DOWN> <LEFT> <RIGHT> <HOME> <END>
//   <PGUP> <PGDN> <INS> <DEL>   the keys of those names
//   <ALT-x>                     Alt with a letter (<ALT-H> is help)
//   <CTRL-x>                    Ctrl with a letter or one of @ [ \ ] ^ _
//   <LT>                        the character "<"
//   <WAIT ms>                   no key for that many milliseconds
//   <WAITFOR text>              no key until the text is on the screen; the
//                               text runs to the first ">" and is compared
//                               with the screen dump row by row
//
// A "<" that does not begin one of these (an unknown name, no ">" on the
// line, a bad number) is an error: the file is refused with the line and
// column of the fault, so a typing mistake cannot quietly send other keys.
// So is a character Shift-JIS cannot hold, and text that is not UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/keyboard/key_script.h"
#include "host/video/cp932_table.h"

namespace kvt::host {

struct KeyFileParse {
  KeyScript script;
  // Empty when the file is good; otherwise "line L, column C: what" and
  // the script is empty.
  std::string error;
};

KeyFileParse ParseKeyFile(std::string_view text, const Cp932Table& table);

// The longest <WAIT>, one day: a longer one is taken as a mistake.
inline constexpr std::int64_t kMaxKeyFileWaitMs = 86'400'000;

}  // namespace kvt::host

// kvt's own text outside the emulated screen (the status line, notices)
// laid out in a given number of terminal columns. The text comes from the
// system as UTF-8; what reaches the terminal is printable whatever it held.
#pragma once

#include <string>
#include <string_view>

namespace kvt::host {

// Appends to out the characters of text that fit in columns terminal
// columns, with blanks after them up to columns when pad is set; returns
// the columns the characters take. A control character or a malformed
// UTF-8 byte becomes '?'; East Asian wide characters take two columns.
int AppendFitted(std::string& out, std::string_view text, int columns, bool pad);

}  // namespace kvt::host

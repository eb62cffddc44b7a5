// Terminal attributes for a serial line: the raw mode every tty and pty of
// the system uses, and the rate and character format the UART programs.
// Pure functions on a termios record, so they are tested without a device.
#pragma once

#include <termios.h>

#include "host/lines/line.h"

namespace kvt::host {

// Raw bytes both ways: no echo, no line editing, no signals, no CR/LF
// translation, no output processing, and no kernel XON/XOFF or RTS/CTS
// (the driver does flow control itself). CLOCAL so the line never waits
// for carrier; no HUPCL, so DTR stays where the driver put it.
void MakeRaw(termios& attributes);

// What a getty gives a serial console: echo, canonical input with the
// usual editing and signal characters, CR to NL on input, NL to CR NL on
// output. Erase is BS, the byte the terminal's Backspace key sends. No
// IUTF8: what the terminal sends is Shift-JIS.
void MakeConsole(termios& attributes);

// The speed constant of one of the twelve rates of the baud table, or B0
// for any other rate.
speed_t SpeedConstant(std::uint32_t baud);

// Sets speed, data bits, parity and stop bits. Returns false and leaves the
// record unchanged when the rate is not one of the twelve or the data bits
// are not 5 to 8 or the stop bits not 1 or 2.
bool ApplyLineFormat(termios& attributes, const LineFormat& format);

}  // namespace kvt::host

// How a DOS load-and-execute call becomes a host command: the text of its
// command tail, whether the program it names is the DOS command
// interpreter, and the arguments the tail gives the user's shell standing
// in for it or a host program run directly. Pure functions on the tail's
// text (already UTF-8); PosixDos::Exec resolves the name and runs it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos/dos_services.h"

namespace kvt::host {

// The text of a command tail (length byte, text, CR): what the length
// byte counts, up to a CR that comes sooner or the end of the tail.
DosName TailText(std::span<const std::uint8_t> tail);

// Whether the last component of a DOS name is COMMAND.COM, in any case
// (read lead-byte aware, after a drive and the separators).
bool NamesCommandInterpreter(DosName name);

// The blank-separated words of a tail (blanks and tabs; no quoting: a DOS
// program reads its tail itself).
std::vector<std::string> TailWords(std::string_view text);

// The arguments after argv[0] that the user's shell gets for a tail of
// COMMAND.COM: none for an empty (or blank) tail, which starts an
// interactive shell; "-c" and the command for "/C command" (the C in either
// case, blanks before and after the switch skipped); the words of any other
// tail, so that "script arg" runs the script with its argument.
std::vector<std::string> ShellArguments(std::string_view text);

}  // namespace kvt::host
